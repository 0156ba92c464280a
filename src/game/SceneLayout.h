#pragma once
// Small helpers shared by the scene builders: placing elements in their parent, and the common colours.
#include <string>

#include "engine/Object.h"

namespace scene {

inline const engine::Color c_Ink{0.23f, 0.18f, 0.36f, 1}; // the outline colour of the content's pictures
inline const engine::Color c_White{1, 1, 1, 1};

// An element anchored at one point of its parent (0..1 each way), its centre `pos` away from it.
inline engine::GameObject* At(const std::string& name, engine::GameObject* parent, engine::Vec2 anchor,
                              engine::Vec2 pos, engine::Vec2 size) {
    engine::GameObject* o = engine::GameObject::Create(name, parent);
    engine::RectTransform& r = o->Rect();
    r.anchorMin = r.anchorMax = anchor;
    r.pivot = {0.5f, 0.5f};
    r.anchoredPosition = pos;
    r.sizeDelta = size;
    return o;
}

// An element spanning the part (min..max, fractions of the parent) of its parent, less `inset` each side.
inline engine::GameObject* Span(const std::string& name, engine::GameObject* parent, engine::Vec2 min,
                                engine::Vec2 max, float inset = 0) {
    engine::GameObject* o = engine::GameObject::Create(name, parent);
    engine::RectTransform& r = o->Rect();
    r.anchorMin = min;
    r.anchorMax = max;
    r.pivot = {0.5f, 0.5f};
    r.anchoredPosition = {0, 0};
    r.sizeDelta = {-2 * inset, -2 * inset};
    return o;
}

// An element that fills its parent, less `inset` on every side.
inline engine::GameObject* Fill(const std::string& name, engine::GameObject* parent, float inset = 0) {
    return Span(name, parent, {0, 0}, {1, 1}, inset);
}

} // namespace scene
