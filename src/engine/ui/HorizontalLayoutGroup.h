#pragma once
// Lays its active children out left to right in their own sizes, with spacing between them and inner margins.
// With fitWidth the group's own rectangle takes the width of its children (a scroll view's content).
#include "engine/ui/LayoutGroup.h"

namespace engine {

class HorizontalLayoutGroup : public ComponentT<HorizontalLayoutGroup, LayoutGroup> {
  public:
    float spacing = 0;
    bool fitWidth = false;

    void LayoutNow() override;
    float PreferredWidth() const;

  protected:
    Settings CurrentSettings() const override;
};

} // namespace engine
