#pragma once
// The settings panel of the menu: sound effects, music and vibration, each on or off. A change is stored at
// once under its own key (PlayerData: "SOUND_OFF", "MUSIC_OFF", "VIBRATION_OFF") and takes effect at once;
// ApplyStored gives a new launch the stored settings. The gear buttons of the main menu and the level list
// open it, except while a first-time guide shows (the menu tutorial, or the level list's guide).
#include "engine/Object.h"

namespace engine {
class Toggle;
}

class SettingsMenu : public engine::ComponentT<SettingsMenu> {
  public:
    // Scene data.
    engine::Ref<engine::GameObject> m_Panel; // inactive while closed
    engine::Ref<engine::Toggle> m_SoundToggle;
    engine::Ref<engine::Toggle> m_MusicToggle;
    engine::Ref<engine::Toggle> m_VibrationToggle;
    engine::Ref<engine::GameObject> m_MenuTutorial;    // the first-launch overlay
    engine::Ref<engine::GameObject> m_LevelSelectMenu; // where the level list's guide shows

    // Bound to the gear buttons.
    void Open();
    // Bound to the close button.
    void Close();
    bool IsOpen() const;
    bool GuideShowing() const;

    // Bound to the toggles (on = the thing plays).
    void SetSound(bool on);
    void SetMusic(bool on);
    void SetVibration(bool on);

    // The stored sound settings applied to the mixer (at launch).
    static void ApplyStored();

    void RemapReferences(const engine::CloneMap& map) override;
};
