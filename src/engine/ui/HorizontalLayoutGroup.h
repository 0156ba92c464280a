#pragma once
// Lays its active children out left to right in their own sizes, with spacing between them and inner margins.
// With fitWidth the group's own rectangle takes the width of its children (a scroll view's content).
#include "engine/ui/LayoutGroup.h"

namespace engine {

class HorizontalLayoutGroup : public ComponentT<HorizontalLayoutGroup, LayoutGroup> {
  public:
    float spacing() const { return m_Spacing; }
    void SetSpacing(float spacing) { SetSetting(m_Spacing, spacing); }
    bool fitWidth() const { return m_FitWidth; }
    void SetFitWidth(bool fit) { SetSetting(m_FitWidth, fit); }

    void LayoutNow() override;
    float PreferredWidth() const;

  private:
    float m_Spacing = 0;
    bool m_FitWidth = false;
};

} // namespace engine
