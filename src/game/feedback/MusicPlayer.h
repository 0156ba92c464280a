#pragma once
// The scene's music: its track starts (cross-fading from the last scene's) when the scene starts.
#include <string>

#include "engine/Object.h"

class MusicPlayer : public engine::ComponentT<MusicPlayer> {
  public:
    std::string m_Track;

    void Start() override;
};
