#pragma once
// The browser's vibration call (navigator.vibrate) as the game's vibration plug-in, for the web build.
// Phones that have it buzz for the pop; browsers and devices without it (desktops, iOS) stay silent. A build
// other than the web one has no such call, and this plug-in does nothing there.
#include "services/haptics/Vibration.h"

namespace services {

class WebVibration : public Vibration {
  public:
    void Init() override;
    void VibratePop() override;

    // Whether the browser offers the call; known after Init.
    bool Available() const { return m_Available; }

  private:
    bool m_Initialized = false;
    bool m_Available = false;
};

} // namespace services
