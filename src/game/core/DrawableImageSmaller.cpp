/*
 * Maps a pointer to a pixel by its offset from the element's lower left corner.
 */
#include "core/DrawableImageSmaller.h"

#include "engine/Object.h"

engine::Vec2 DrawableImageSmaller::WorldToPixelCoordinates(engine::Vec2 position) {
    const engine::Vec2 t = CurrentTextureSize();
    const engine::GameObject* owner = gameObject();
    if (t.x <= 0 || t.y <= 0 || !owner) return {-1, -1};
    const engine::Vec2 r = owner->Size();
    const engine::Vec2 s = CanvasScale();
    const engine::Vec2 e = owner->WorldPosition(); // the element's centre on the screen
    const float dw = r.x * s.x, dh = r.y * s.y;
    // Example: centre 500 and width 200 put the left edge at 400, so pointer 450 on a 100-pixel
    // texture gives 25.
    const float x = (position.x - (e.x - dw / 2)) / dw * t.x;
    const float y = (position.y - (e.y - dh / 2)) / dh * t.y;
    return {x, y};
}
