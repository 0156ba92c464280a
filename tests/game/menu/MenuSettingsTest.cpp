// The settings panel: the gear buttons, switches that are stored at once and take effect at once, settings
// that survive a restart, and the guides that the gear does not interrupt.
#include "MenuTestWorld.h"
#include "engine/Store.h"
#include "engine/audio/Audio.h"
#include "engine/ui/ToggleGroup.h"

// After ToggleGroup.h: Toggle.h reads its group inline.
#include "engine/ui/Toggle.h"
#include "menu/SettingsMenu.h"

using menutest::MenuTestWorld;

namespace {

// Records the sounds started, so that a muted game is seen to start none.
class RecordingOutput : public engine::AudioOutput {
  public:
    int SampleRate() const override { return 22050; }
    void Started(std::string_view name) override { started.emplace_back(name); }
    std::vector<std::string> started;
};

class MenuSettingsTest : public MenuTestWorld {
  protected:
    void SetUp() override {
        MenuTestWorld::SetUp();
        engine::Audio::Reset();
        m_Output = std::make_shared<RecordingOutput>();
        engine::Audio::SetOutput(m_Output);
    }
    void TearDown() override {
        engine::Audio::Reset();
        MenuTestWorld::TearDown();
    }
    void LaunchList() {
        Catalogue();
        FinishOnboarding();
        PlayerData::SetHasPlayedLevelSelectTutorial(true);
        Launch();
        Wait(1.0f);
    }
    static bool IsOn(const char* name) { return Find(name)->GetComponent<engine::Toggle>()->isOn(); }

    std::shared_ptr<RecordingOutput> m_Output;
};

TEST_F(MenuSettingsTest, EachSwitchIsStoredAtOnceTakesEffectAndSurvivesARestart) {
    LaunchList();
    TapAfterCooldown(MenuSceneBuilder::c_SettingsButton);
    ASSERT_TRUE(Active(MenuSceneBuilder::c_SettingsPanel));
    for (const char* name : {MenuSceneBuilder::c_SoundToggle, MenuSceneBuilder::c_MusicToggle,
                             MenuSceneBuilder::c_VibrationToggle})
        EXPECT_TRUE(IsOn(name)) << name << ": everything is on until switched off";

    const struct {
        const char* toggle;
        const char* key;
    } rows[] = {{MenuSceneBuilder::c_SoundToggle, PlayerData::SOUND_OFF_KEY},
                {MenuSceneBuilder::c_MusicToggle, PlayerData::MUSIC_OFF_KEY},
                {MenuSceneBuilder::c_VibrationToggle, PlayerData::VIBRATION_OFF_KEY}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.toggle);
        EXPECT_FALSE(engine::Store::HasKey(r.key));
        Tap(r.toggle);
        EXPECT_FALSE(IsOn(r.toggle));
        EXPECT_EQ(engine::Store::GetInt(r.key, -1), 1);
    }
    EXPECT_FALSE(engine::Audio::EffectsOn());
    EXPECT_FALSE(engine::Audio::MusicOn());
    EXPECT_TRUE(PlayerData::VibrationOff());

    // Muted: a button press starts no sound.
    m_Output->started.clear();
    Tap(MenuSceneBuilder::c_SettingsCloseButton);
    EXPECT_FALSE(Active(MenuSceneBuilder::c_SettingsPanel));
    EXPECT_TRUE(m_Output->started.empty()) << ::testing::PrintToString(m_Output->started);

    // The next launch: the saved file is what counts.
    engine::Audio::Reset();
    engine::Audio::SetOutput(m_Output);
    Relaunch();
    SettingsMenu::ApplyStored();
    EXPECT_FALSE(engine::Audio::EffectsOn());
    EXPECT_FALSE(engine::Audio::MusicOn());
    Wait(1.0f);
    TapAfterCooldown(MenuSceneBuilder::c_SettingsButton);
    EXPECT_FALSE(IsOn(MenuSceneBuilder::c_SoundToggle));
    Tap(MenuSceneBuilder::c_SoundToggle);
    EXPECT_TRUE(engine::Audio::EffectsOn());
    EXPECT_EQ(engine::Store::GetInt(PlayerData::SOUND_OFF_KEY, -1), 0);
    EXPECT_FALSE(PlayerData::SoundOff());
}

TEST_F(MenuSettingsTest, OnlyAStoredOneSwitchesOff) {
    for (int stored : {0, 2, -1}) {
        engine::Store::SetInt(PlayerData::MUSIC_OFF_KEY, stored);
        EXPECT_FALSE(PlayerData::MusicOff()) << stored;
    }
    engine::Store::SetInt(PlayerData::MUSIC_OFF_KEY, 1);
    EXPECT_TRUE(PlayerData::MusicOff());
}

TEST_F(MenuSettingsTest, TheGearDoesNothingWhileAGuideShows) {
    // The first launch: the menu tutorial over the main menu.
    Catalogue();
    Launch();
    Wait(1.0f);
    ASSERT_TRUE(Active(MenuSceneBuilder::c_MenuTutorial));
    auto* settings = Find("MenuCanvas")->GetComponent<SettingsMenu>();
    settings->Open();
    EXPECT_FALSE(settings->IsOpen());
    TapAfterCooldown(MenuSceneBuilder::c_MenuTutorialCloseButton);
    settings->Open();
    EXPECT_TRUE(settings->IsOpen()) << "the main menu's gear once the tutorial is closed";
    settings->Close();

    // The level list's guide, on its first visit.
    Relaunch();
    FinishOnboarding();
    Relaunch();
    Wait(1.0f);
    ASSERT_TRUE(Active(MenuSceneBuilder::c_LevelSelectMenu));
    settings = Find("MenuCanvas")->GetComponent<SettingsMenu>();
    TapAfterCooldown(MenuSceneBuilder::c_SettingsButton);
    EXPECT_FALSE(settings->IsOpen());
}

} // namespace
