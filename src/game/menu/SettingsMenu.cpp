/*
 * Translates between the stored "off" flags and switches that mean "on", so each value is negated
 * on its way in and out. Open copies the store into the switches before it shows the panel, and
 * the setters write back to PlayerData. No setting is cached here.
 */
#include "menu/SettingsMenu.h"

#include "data/PlayerData.h"
#include "engine/audio/Audio.h"
#include "engine/ui/ToggleGroup.h"

// After ToggleGroup.h: Toggle.h reads its group inline.
#include "engine/ui/Toggle.h"

namespace {
// Set without notification, so that showing a stored value does not run the bound setters and
// write it back.
void ShowSwitch(const engine::Ref<engine::Toggle>& toggle, bool on) {
    if (engine::Toggle* t = toggle.Get()) t->SetIsOnWithoutNotify(on);
}
// An unset reference counts as not shown, and so does an active object under an inactive parent.
bool IsShown(const engine::Ref<engine::GameObject>& o) {
    return o && o->ActiveInHierarchy();
}
} // namespace

// The level list blocks the panel only until its guide has been played; the menu tutorial blocks
// it whenever visible.
bool SettingsMenu::GuideShowing() const {
    return IsShown(m_MenuTutorial) ||
           (IsShown(m_LevelSelectMenu) && !PlayerData::HasPlayedLevelSelectTutorial());
}

void SettingsMenu::Open() {
    engine::GameObject* panel = m_Panel.Get();
    if (!panel || GuideShowing()) return;
    ShowSwitch(m_SoundToggle, !PlayerData::SoundOff());
    ShowSwitch(m_MusicToggle, !PlayerData::MusicOff());
    ShowSwitch(m_VibrationToggle, !PlayerData::VibrationOff());
    panel->SetActive(true);
}

void SettingsMenu::Close() {
    if (engine::GameObject* panel = m_Panel.Get()) panel->SetActive(false);
}

bool SettingsMenu::IsOpen() const {
    return IsShown(m_Panel);
}

void SettingsMenu::SetSound(bool on) {
    PlayerData::SetSoundOff(!on);
    engine::Audio::SetEffectsOn(on);
}

void SettingsMenu::SetMusic(bool on) {
    PlayerData::SetMusicOff(!on);
    engine::Audio::SetMusicOn(on);
}

void SettingsMenu::SetVibration(bool on) {
    PlayerData::SetVibrationOff(!on);
}

void SettingsMenu::ApplyStored() {
    engine::Audio::SetEffectsOn(!PlayerData::SoundOff());
    engine::Audio::SetMusicOn(!PlayerData::MusicOff());
}

void SettingsMenu::RemapReferences(const engine::CloneMap& map) {
    m_Panel.Remap(map);
    m_SoundToggle.Remap(map);
    m_MusicToggle.Remap(map);
    m_VibrationToggle.Remap(map);
    m_MenuTutorial.Remap(map);
    m_LevelSelectMenu.Remap(map);
}
