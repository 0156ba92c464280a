/*
 * Builds canvas elements in code for the scene builders. Place and Span set the two kinds of
 * rectangle, a fixed size around one anchor point or a stretch between two; At, Fill and AddButton
 * go through them. AddImage and AddText then put a graphic on an element that already exists.
 */
#include "SceneLayout.h"

#include "engine/Resources.h"
#include "engine/Texture.h"
#include "ui/ControlFactory.h"
#include "ui/ExtendedButton.h"

namespace scene {

void Place(engine::GameObject* o, engine::Vec2 anchor, engine::Vec2 pos, engine::Vec2 size) {
    engine::RectTransform& r = o->Rect();
    // Both anchors on one point make sizeDelta the element's full size, whatever the parent's.
    // With anchor {0, 1} and pos {130, -140} the centre lies 130 right of and 140 below the
    // parent's top left corner.
    r.anchorMin = r.anchorMax = anchor;
    r.pivot = {0.5f, 0.5f};
    r.anchoredPosition = pos;
    r.sizeDelta = size;
}

engine::GameObject* At(const std::string& name, engine::GameObject* parent, engine::Vec2 anchor,
                       engine::Vec2 pos, engine::Vec2 size) {
    engine::GameObject* o = engine::GameObject::Create(name, parent);
    Place(o, anchor, pos, size);
    return o;
}

engine::GameObject* KeepToSafeArea(engine::GameObject* o) {
    o->Rect().keepToSafeArea = true;
    return o;
}

engine::GameObject* Span(const std::string& name, engine::GameObject* parent, engine::Vec2 min,
                         engine::Vec2 max, float inset) {
    engine::GameObject* o = engine::GameObject::Create(name, parent);
    engine::RectTransform& r = o->Rect();
    r.anchorMin = min;
    r.anchorMax = max;
    r.pivot = {0.5f, 0.5f};
    r.anchoredPosition = {0, 0};
    // With separate anchors sizeDelta is added to the anchored span, so an inset has to be
    // negative and count both sides: an inset of 20 across a 1080 wide parent leaves 1040.
    r.sizeDelta = {-2 * inset, -2 * inset};
    return o;
}

engine::GameObject* Fill(const std::string& name, engine::GameObject* parent, float inset) {
    return Span(name, parent, {0, 0}, {1, 1}, inset);
}

ExtendedButton* AddButton(const std::string& name, engine::GameObject* parent, engine::Vec2 anchor,
                          engine::Vec2 pos, engine::Vec2 size, const std::string& face, bool loadsScene) {
    ExtendedButton* button =
        controls::MakeExtendedButton(parent, name, engine::Resources::LoadSprite(face), loadsScene);
    Place(button->gameObject(), anchor, pos, size);
    return button;
}

// One side above zero is enough; a null sprite has none.
bool HasBorders(const engine::Sprite* s) {
    return s && (s->border.x > 0 || s->border.y > 0 || s->border.z > 0 || s->border.w > 0);
}

engine::Image* AddImage(engine::GameObject* o, const std::string& sprite, engine::Color color,
                        unsigned flags) {
    auto* image = o->AddComponent<engine::Image>();
    auto s = sprite.empty() ? nullptr : engine::Resources::LoadSprite(sprite);
    // The filled flag is tested first, so it wins even for a sprite with borders. The type is
    // chosen before the move below empties s.
    if (flags & c_ImageFilled)
        image->SetType(engine::ImageType::Filled);
    else if (HasBorders(s.get()))
        image->SetType(engine::ImageType::Sliced);
    image->SetSprite(std::move(s));
    image->SetColor(color);
    image->raycastTarget = (flags & c_ImageTouchable) != 0;
    return image;
}

engine::Text* AddText(engine::GameObject* o, const std::string& text, int size, engine::Color color,
                      engine::TextAlignment align) {
    auto* label = o->AddComponent<engine::Text>();
    label->SetText(text);
    label->fontSize = size;
    label->SetColor(color);
    label->alignment = align;
    label->raycastTarget = false;
    return label;
}

} // namespace scene
