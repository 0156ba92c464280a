/*
 * Holds the pointer, screen and canvas scale as file-level state behind static accessors. The
 * pointer's down and up edges come from comparing the last two states given to BeginFrame, so they
 * stand until its next call. Canvas sizes are worked out from the screen size on demand, so a new
 * screen size shows at the next query.
 */
#include "engine/Input.h"

#include "engine/Object.h"
#include "engine/VisualChanges.h"

namespace engine {

namespace {
PointerState s_Now, s_Before;
bool s_MultiTouch = true;
int s_Width = 1080, s_Height = 1920;
int s_SafeTop = 0, s_SafeBottom = 0;
} // namespace

bool Input::GetPointerDown() {
    return s_Now.held && !s_Before.held;
}
bool Input::GetPointerHeld() {
    return s_Now.held;
}
bool Input::GetPointerUp() {
    return !s_Now.held && s_Before.held;
}
Vec2 Input::PointerPosition() {
    return s_Now.position;
}
bool Input::MultiTouchEnabled() {
    return s_MultiTouch;
}
void Input::SetMultiTouchEnabled(bool enabled) {
    s_MultiTouch = enabled;
}

void Input::BeginFrame(const PointerState& state) {
    // Must come before the new state is stored: the other way round both states would be equal and
    // no press or release would ever show.
    s_Before = s_Now;
    s_Now = state;
}

void Input::Reset() {
    s_Now = s_Before = PointerState{};
    s_MultiTouch = true;
}

int Screen::width() {
    return s_Width;
}
int Screen::height() {
    return s_Height;
}
void Screen::SetSize(int w, int h) {
    s_Width = w;
    s_Height = h;
}
int Screen::safeTop() {
    return s_SafeTop;
}
int Screen::safeBottom() {
    return s_SafeBottom;
}
void Screen::SetSafeInsets(int top, int bottom) {
    top = top > 0 ? top : 0;
    bottom = bottom > 0 ? bottom : 0;
    // Setting the same insets again causes no redraw or layout.
    if (top == s_SafeTop && bottom == s_SafeBottom) return;
    s_SafeTop = top;
    s_SafeBottom = bottom;
    // The controls that keep to it move with nothing of theirs marked.
    VisualChanges::Note();
    GameObject::NoteAllRectsMoved();
}

} // namespace engine

namespace engine {
namespace {
Vec2 s_Reference{1080, 1920};
}
float CanvasScaler::ScaleFactor() {
    // The smaller ratio wins, so the whole reference area fits: 1080 x 2400 gives min(1, 1.25) = 1
    // and a canvas 2400 units high.
    float sx = float(Screen::width()) / s_Reference.x, sy = float(Screen::height()) / s_Reference.y;
    return sx < sy ? sx : sy;
}
Vec2 CanvasScaler::ReferenceResolution() {
    return s_Reference;
}
void CanvasScaler::SetReferenceResolution(Vec2 r) {
    s_Reference = r;
}
Vec2 CanvasScaler::CanvasSize() {
    float s = ScaleFactor();
    return {float(Screen::width()) / s, float(Screen::height()) / s};
}
} // namespace engine
