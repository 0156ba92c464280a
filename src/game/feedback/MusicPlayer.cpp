/*
 * Starts the component's track through the audio engine with the shared cross-fade time.
 */
#include "feedback/MusicPlayer.h"

#include "engine/audio/Audio.h"
#include "feedback/GameSounds.h"

void MusicPlayer::Start() {
    engine::Audio::PlayMusic(m_Track, GameSounds::c_MusicCrossfade);
}
