#pragma once
// Stand-in vibration for the desktop window and headless runs, which cannot vibrate. In headless runs (the
// default) each pop is written to the log as the line "[Haptics] pop", so that scripts and tests can see
// when a phone would have buzzed; the desktop window installs one that only counts, since a line per pop
// would bury the game's own lines. Initialising writes nothing.
#include "services/haptics/Vibration.h"

namespace services {

class LocalVibration : public Vibration {
  public:
    static constexpr const char* c_PopLine = "[Haptics] pop";

    explicit LocalVibration(bool logPops = true) : m_LogPops(logPops) {}

    void Init() override;
    void VibratePop() override;

    // Counts since launch or the last Reset, of every stand-in.
    static int InitCount();
    static int PopCount();
    static void Reset();

  private:
    bool m_LogPops;
};

} // namespace services
