#pragma once
// Stand-in vibration for the desktop window and headless runs, which cannot vibrate: each pop is written to
// the log as the line "[Haptics] pop", so that people, scripts and tests can see when a phone would have
// buzzed. Initialising writes nothing.
#include "services/haptics/Vibration.h"

namespace services {

class LocalVibration : public Vibration {
  public:
    static constexpr const char* c_PopLine = "[Haptics] pop";

    void Init() override;
    void VibratePop() override;

    // Counts since launch or the last Reset, of every stand-in.
    static int InitCount();
    static int PopCount();
    static void Reset();
};

} // namespace services
