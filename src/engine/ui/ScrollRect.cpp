/*
 * Moves a content object from pointer drags, leftover speed and the elastic pull at its ends. The
 * drag callbacks place the content directly, while LateUpdate glides or springs it after release
 * and samples its speed during a drag. Overlaps are measured in screen pixels and converted with
 * ParentUnitsPerPixel, because anchoredPosition is in the units of the content's parent.
 * m_PrevPosition ties the parts together: it is the last position reported to onValueChanged, the
 * base for the speed sample, and what NextWake compares against before letting the component
 * sleep.
 */
#include "engine/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/Input.h"
#include "engine/Time.h"

namespace engine {

namespace {
float Get(Vec2 v, int axis) {
    return axis == 0 ? v.x : v.y;
}
void Put(Vec2& v, int axis, float value) {
    (axis == 0 ? v.x : v.y) = value;
}

// How far past its end a dragged content moves: less and less the further it is pulled.
float RubberDelta(float overStretching, float viewSize) {
    if (viewSize <= 0) return 0;
    float s = std::abs(overStretching);
    // The result approaches viewSize but never reaches it: with a view of 100, a pull of 100 shows
    // as about 35.5. The sign of the pull is kept.
    return (1 - 1 / (s * 0.55f / viewSize + 1)) * viewSize * (overStretching < 0 ? -1.0f : 1.0f);
}

// A critically damped spring towards target (the game-engine classic), for the elastic spring-back.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    // Keeps an elasticity of 0 from dividing by zero; the spring is then nearly immediate.
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2 / smoothTime;
    float x = omega * dt;
    float e = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * e;
    float out = target + (change + temp) * e;
    // True when the step reached or crossed the target from either side; the value then lands on
    // it with no speed left, so the spring does not swing back.
    if ((target - current > 0) == (out > target)) {
        out = target;
        velocity = dt > 0 ? (out - target) / dt : 0;
    }
    return out;
}
} // namespace

// Drag state, velocity and the previous position are not copied. The copy starts at rest, and its
// first LateUpdate takes a new baseline without raising an event for it.
ScrollRect::ScrollRect(const ScrollRect& other)
    : ComponentT(other), IPointerHandler(other), content(other.content), viewport(other.viewport),
      contentName(other.contentName), viewportName(other.viewportName), horizontal(other.horizontal),
      vertical(other.vertical), movementType(other.movementType), elasticity(other.elasticity),
      inertia(other.inertia), decelerationRate(other.decelerationRate), onValueChanged(other.onValueChanged),
      onPress(other.onPress), onEndDrag(other.onEndDrag) {}

void ScrollRect::Awake() {
    // A reference that is already set wins over the name.
    if (!content && !contentName.empty()) content = gameObject()->FindChild(contentName);
    if (!viewport && !viewportName.empty()) viewport = gameObject()->FindChild(viewportName);
}

void ScrollRect::OnDisable() {
    // A drag cut short here raises no onEndDrag, because OnEndDrag then finds the flag already
    // cleared.
    m_Dragging = false;
    m_Velocity = {0, 0};
}

void ScrollRect::RemapReferences(const CloneMap& map) {
    content.Remap(map);
    viewport.Remap(map);
    onValueChanged.Remap(map);
    onPress.Remap(map);
    onEndDrag.Remap(map);
}

GameObject* ScrollRect::View() const {
    GameObject* v = viewport.Get();
    return v ? v : gameObject();
}

bool ScrollRect::Bounds(Rect& view, Rect& contentRect) const {
    GameObject* c = content.Get();
    GameObject* v = View();
    if (!c || !v) return false;
    view = v->WorldRect();
    contentRect = c->WorldRect();
    // A content smaller than the view counts as the view's size, around its pivot.
    const Vec2 pivot = c->GetRectTransform().pivot;
    // Widening removes the scroll range, which leaves one resting place set by the pivot. With a
    // view from 0 to 300 and a content 100 wide at x 100 with pivot 0.5, x moves back by 100 and
    // the content counts as 0 to 300.
    if (contentRect.width < view.width) {
        contentRect.x -= (view.width - contentRect.width) * pivot.x;
        contentRect.width = view.width;
    }
    if (contentRect.height < view.height) {
        contentRect.y -= (view.height - contentRect.height) * pivot.y;
        contentRect.height = view.height;
    }
    return true;
}

Vec2 ScrollRect::ParentUnitsPerPixel() const {
    GameObject* c = content.Get();
    Vec2 s = c && c->Parent() ? c->Parent()->WorldScale()
                              : Vec2{CanvasScaler::ScaleFactor(), CanvasScaler::ScaleFactor()};
    // A world scale of 2 gives 0.5 units per pixel. A scale of 0 gives 0, so pointer movement has
    // no effect on that axis instead of dividing by zero.
    return {s.x != 0 ? 1 / s.x : 0, s.y != 0 ? 1 / s.y : 0};
}

Vec2 ScrollRect::ContentPosition() const {
    GameObject* c = content.Get();
    return c ? c->GetRectTransform().anchoredPosition : Vec2{};
}

void ScrollRect::SetContentPosition(Vec2 position) {
    GameObject* c = content.Get();
    if (!c) return;
    Vec2 now = c->GetRectTransform().anchoredPosition;
    // Axes that are switched off keep their current value. No event is raised here: LateUpdate
    // notices the new position and reports it.
    if (!horizontal) position.x = now.x;
    if (!vertical) position.y = now.y;
    if (position == now) return;
    c->Rect().anchoredPosition = position;
}

Vec2 ScrollRect::CalculateOffset(Vec2 delta) const {
    Vec2 offset;
    if (movementType == MovementType::Unrestricted) return offset;
    Rect view, cr;
    if (!Bounds(view, cr)) return offset;
    Vec2 upp = ParentUnitsPerPixel();
    // Work in screen pixels, answer in the content parent's units.
    float dx = upp.x != 0 ? delta.x / upp.x : 0, dy = upp.y != 0 ? delta.y / upp.y : 0;
    if (horizontal) {
        // With the view at 0 to 300 and the content at 0 to 500, a dx of 40 leaves a gap on the
        // left and gives -40, while -250 leaves one on the right and gives 50. Both cannot happen
        // at once, since Bounds makes the content at least as large as the view. The tolerance
        // ignores rounding noise.
        float minOffset = view.x - (cr.x + dx);
        float maxOffset = view.xMax() - (cr.xMax() + dx);
        if (minOffset < -0.001f)
            offset.x = minOffset * upp.x;
        else if (maxOffset > 0.001f)
            offset.x = maxOffset * upp.x;
    }
    if (vertical) {
        float minOffset = view.y - (cr.y + dy);
        float maxOffset = view.yMax() - (cr.yMax() + dy);
        if (minOffset < -0.001f)
            offset.y = minOffset * upp.y;
        else if (maxOffset > 0.001f)
            offset.y = maxOffset * upp.y;
    }
    return offset;
}

float ScrollRect::Normalized(int axis) const {
    Rect view, cr;
    if (!Bounds(view, cr)) return 0;
    float viewMin = axis == 0 ? view.x : view.y, contentMin = axis == 0 ? cr.x : cr.y;
    float range = axis == 0 ? cr.width - view.width : cr.height - view.height;
    // Without room to scroll there is no fraction to compute, so the answer is one of the two
    // ends.
    if (range <= 0.0001f) return viewMin > contentMin ? 1.0f : 0.0f;
    // A view at 0 to 300 over a content at -50 to 450 has a range of 200 and gives 0.25. Content
    // pulled past an end gives values below 0 or above 1.
    return (viewMin - contentMin) / range;
}

void ScrollRect::SetNormalized(int axis, float value) {
    Rect view, cr;
    if (!Bounds(view, cr)) return;
    float range = axis == 0 ? cr.width - view.width : cr.height - view.height;
    float viewMin = axis == 0 ? view.x : view.y, contentMin = axis == 0 ? cr.x : cr.y;
    // The inverse of Normalized: with the view at 0 and a range of 200, 0.5 puts the content's
    // near edge at -100. The value is not clamped, and the horizontal and vertical switches are
    // not consulted.
    float targetMin = viewMin - value * range;
    float pixels = targetMin - contentMin;
    Vec2 pos = ContentPosition();
    Put(pos, axis, Get(pos, axis) + pixels * Get(ParentUnitsPerPixel(), axis));
    GameObject* c = content.Get();
    if (std::abs(pixels) < 0.001f || !c) return;
    c->Rect().anchoredPosition = pos;
    m_Velocity = {0, 0};
    onValueChanged.Invoke(normalizedPosition());
    // Stops LateUpdate from reporting the same move again. It stores pos rather than the current
    // position, so if a handler moved the content further, that move is still reported.
    m_PrevPosition = pos;
    m_HasPrev = true;
}

float ScrollRect::horizontalNormalizedPosition() const {
    return Normalized(0);
}
void ScrollRect::SetHorizontalNormalizedPosition(float value) {
    SetNormalized(0, value);
}
float ScrollRect::verticalNormalizedPosition() const {
    return Normalized(1);
}
void ScrollRect::SetVerticalNormalizedPosition(float value) {
    SetNormalized(1, value);
}

void ScrollRect::OnPointerDown(const PointerEventData&) {
    m_Velocity = {0, 0};
    onPress.Invoke();
}

void ScrollRect::OnBeginDrag(const PointerEventData& e) {
    if (!content) return;
    m_Dragging = true;
    // From where the finger went down, so the content stays under it (the drag threshold is not lost).
    m_PointerStart = e.pressPosition;
    m_ContentStart = ContentPosition();
}

void ScrollRect::OnDrag(const PointerEventData& e) {
    if (!m_Dragging || !content) return;
    Vec2 upp = ParentUnitsPerPixel();
    Vec2 d = e.position - m_PointerStart;
    // Computed from the start of the drag rather than added up per event, so the damping past the
    // ends does not accumulate.
    Vec2 pos = m_ContentStart + Vec2{d.x * upp.x, d.y * upp.y};
    Vec2 now = ContentPosition();
    if (!horizontal) pos.x = now.x;
    if (!vertical) pos.y = now.y;
    Vec2 offset = CalculateOffset(pos - now);
    if (movementType == MovementType::Clamped) {
        pos = pos + offset;
    } else if (movementType == MovementType::Elastic) {
        Rect view, cr;
        // Adding the offset returns the content to its end, and subtracting the damped pull lets
        // it stick out a little: 100 past the end of a 300 view shows as about 46.5.
        if (Bounds(view, cr)) {
            // Past an end the content follows the pointer less and less.
            if (offset.x != 0) pos.x += offset.x - RubberDelta(offset.x, view.width * upp.x);
            if (offset.y != 0) pos.y += offset.y - RubberDelta(offset.y, view.height * upp.y);
        }
    }
    SetContentPosition(pos);
}

void ScrollRect::OnEndDrag(const PointerEventData&) {
    const bool wasDragging = m_Dragging;
    // Cleared before the event, so handlers already see IsDragging as false.
    m_Dragging = false;
    if (wasDragging) onEndDrag.Invoke();
}

double ScrollRect::NextWake() const {
    if (!content.Get()) return c_NoWake;
    if (m_Dragging || !m_HasPrev || m_Velocity.x != 0 || m_Velocity.y != 0) return 0;
    // At rest inside its ends, and onValueChanged has seen where it is.
    const Vec2 offset = CalculateOffset({0, 0});
    return offset.x == 0 && offset.y == 0 && ContentPosition() == m_PrevPosition ? c_NoWake : 0.0;
}

void ScrollRect::LateUpdate() {
    GameObject* c = content.Get();
    if (!c) return;
    const float dt = Time::deltaTime();
    Vec2 pos = ContentPosition();
    if (!m_HasPrev) {
        m_PrevPosition = pos;
        m_HasPrev = true;
    }
    // A zero dt skips the motion and the division below, but a position changed by code is still
    // reported at the end.
    if (dt > 0) {
        Vec2 offset = CalculateOffset({0, 0});
        if (!m_Dragging && (offset.x != 0 || offset.y != 0 || m_Velocity.x != 0 || m_Velocity.y != 0)) {
            for (int axis = 0; axis < 2; ++axis) {
                if ((axis == 0 && !horizontal) || (axis == 1 && !vertical)) {
                    Put(m_Velocity, axis, 0);
                    continue;
                }
                float v = Get(m_Velocity, axis);
                float p = Get(pos, axis);
                if (movementType == MovementType::Elastic && Get(offset, axis) != 0) {
                    // The target is the current position plus the offset, which is the nearest
                    // end; v enters as the present speed and returns as the next one.
                    p = SmoothDamp(p, p + Get(offset, axis), v, elasticity, dt);
                    if (std::abs(v) < 1) v = 0;
                } else if (inertia) {
                    // The power makes the slowdown independent of the frame rate: after half a
                    // second at 0.135, a speed of 1000 is down to about 367.
                    v *= std::pow(decelerationRate, dt);
                    if (std::abs(v) < 1) v = 0;
                    p += v * dt;
                } else {
                    v = 0;
                }
                Put(m_Velocity, axis, v);
                Put(pos, axis, p);
            }
            // The glide may have run past an end in this step, so the new position is checked
            // before it is applied.
            if (movementType == MovementType::Clamped) pos = pos + CalculateOffset(pos - ContentPosition());
            SetContentPosition(pos);
        }
        if (m_Dragging && inertia) {
            Vec2 now = ContentPosition();
            Vec2 fresh = (now - m_PrevPosition) / dt;
            // Blends the speed over several frames: a dt of 0.02 takes a fifth of the new sample.
            // Holding still before release therefore lets the speed fade, and the cap of 1
            // prevents overshoot on long frames.
            float k = std::min(1.0f, dt * 10);
            m_Velocity = m_Velocity + (fresh - m_Velocity) * k;
        }
    }
    Vec2 now = ContentPosition();
    if (!(now == m_PrevPosition)) {
        // Updated before the event, so a move made by a handler shows up as a new change in the
        // next LateUpdate.
        m_PrevPosition = now;
        onValueChanged.Invoke(normalizedPosition());
    }
}

} // namespace engine
