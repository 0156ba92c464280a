#pragma once
// Base of the two selection pages of the menu scene (level list, piece grid): opening and closing them with
// a 0.4 s fade of the page's group (a CanvasGroup on the same object).
//
// Opening activates the page (its enable-time set-up runs) and fades it in; closing fades it out and then
// deactivates it (its disable-time clean-up runs and its routines end). A new fade does not cancel one that
// is still running on the same page.
#include <functional>

#include "engine/Object.h"
#include "engine/Routine.h"

namespace engine {
class CanvasGroup;
}

class MenuBase : public engine::Component {
  public:
    static constexpr float c_FadeDuration = 0.4f;

    void Open() { Open(nullptr); }
    void Open(std::function<void()> onFinish);
    void Close() { Close(nullptr); }
    // onFinish runs at the end of the fade, before the page is deactivated.
    void Close(std::function<void()> onFinish);

    // The fade of the page's group from alphaFrom to alphaTo over c_FadeDuration seconds of game time, added
    // up from the frame durations; onFinish (optional) runs once the group has reached alphaTo.
    engine::Routine FadeTo(float alphaFrom, float alphaTo, std::function<void()> onFinish);

  private:
    engine::CanvasGroup* FadingGroup() const;
};
