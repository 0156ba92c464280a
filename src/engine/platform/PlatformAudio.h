#pragma once
// The front ends' sound devices, each in a file of its own. Both feed engine::Audio's mix to the device;
// when there is no device the game runs silent.
namespace engine::platform {

// Desktop (SDL2): opens the default output device. False when there is none.
bool StartDesktopAudio();
void StopDesktopAudio();

// Web: an audio context that the page resumes at the first touch, as browsers require.
void StartWebAudio();

} // namespace engine::platform
