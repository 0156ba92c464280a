#pragma once
// A scroll view: the content object moves inside the view (the scroll rect's own rectangle, or viewport) as
// the pointer drags it. Horizontal by default; vertical can be switched on. After a drag the content glides
// on and slows down (inertia); with the elastic movement it springs back when pulled past its ends, with the
// clamped movement it stops at them. A scroll rect that is switched off takes no drags (code can still move
// the content). onValueChanged fires with the normalised position whenever the content moved.
#include <string>

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/UiEvent.h"

namespace engine {

class ScrollRect : public ComponentT<ScrollRect>, public IPointerHandler {
  public:
    enum class MovementType { Unrestricted, Elastic, Clamped };

    ScrollRect() = default;
    ScrollRect(const ScrollRect& other);

    // When empty at wake-up: the descendant named contentName (viewportName for the viewport).
    Ref<GameObject> content;
    Ref<GameObject> viewport; // empty: the scroll rect's own object
    std::string contentName;
    std::string viewportName;

    bool horizontal = true;
    bool vertical = false;
    MovementType movementType = MovementType::Elastic;
    float elasticity = 0.1f; // seconds to spring back
    bool inertia = true;
    float decelerationRate = 0.135f; // share of the speed left after one second

    UiEvent<Vec2> onValueChanged;
    // A press on the view (it also stops the glide of the content), and the end of a drag.
    UiEvent<> onPress;
    UiEvent<> onEndDrag;

    // 0: the content's left end at the view's left edge; 1: its right end at the right edge.
    float horizontalNormalizedPosition() const;
    void SetHorizontalNormalizedPosition(float value);
    // 0: bottom end at the bottom edge; 1: top end at the top edge.
    float verticalNormalizedPosition() const;
    void SetVerticalNormalizedPosition(float value);
    Vec2 normalizedPosition() const { return {horizontalNormalizedPosition(), verticalNormalizedPosition()}; }

    // The content's anchored position (in its parent's units).
    Vec2 ContentPosition() const;
    void SetContentPosition(Vec2 position);

    Vec2 velocity() const { return m_Velocity; }
    void StopMovement() { m_Velocity = {0, 0}; }
    bool IsDragging() const { return m_Dragging; }

    void Awake() override;
    void OnDisable() override;
    void LateUpdate() override;
    double NextWake() const override;
    void RemapReferences(const CloneMap& map) override;

    bool TakesPress() const override { return false; }
    bool TakesDrag() const override { return true; }
    void OnPointerDown(const PointerEventData& e) override;
    void OnBeginDrag(const PointerEventData& e) override;
    void OnDrag(const PointerEventData& e) override;
    void OnEndDrag(const PointerEventData& e) override;

  private:
    GameObject* View() const;
    // Screen rectangles of the view and of the content (the content at least as large as the view).
    bool Bounds(Rect& view, Rect& contentRect) const;
    // Units of the content's parent per screen pixel.
    Vec2 ParentUnitsPerPixel() const;
    // How far the content (moved by delta, parent units) must move back to lie within the view.
    Vec2 CalculateOffset(Vec2 delta) const;
    void SetNormalized(int axis, float value);
    float Normalized(int axis) const;

    bool m_Dragging = false;
    Vec2 m_Velocity;
    Vec2 m_PointerStart;
    Vec2 m_ContentStart;
    Vec2 m_PrevPosition;
    bool m_HasPrev = false;
};

} // namespace engine
