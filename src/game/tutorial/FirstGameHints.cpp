/*
 * Creates the hint objects in code and hands them to a TutorialController. At makes and places
 * each object, then AddImage and AddText give it its look. Both hints are complete but inactive
 * when the function returns, and the controller switches them through the two references set here.
 */
#include "tutorial/FirstGameHints.h"

#include <string>

#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "tutorial/TutorialController.h"

namespace {

const engine::Color c_Ink{0.23f, 0.18f, 0.36f, 1};

// Both anchors share one point, so sizeDelta is the object's real size and pos leads from that
// point to its centre. The explanation, at y 230 with height 190 on the parent's bottom edge,
// covers 135 to 325 above it.
engine::GameObject* At(const std::string& name, engine::GameObject* parent, engine::Vec2 anchor,
                       engine::Vec2 pos, engine::Vec2 size) {
    engine::GameObject* o = engine::GameObject::Create(name, parent);
    engine::RectTransform& r = o->Rect();
    r.anchorMin = r.anchorMax = anchor;
    r.pivot = {0.5f, 0.5f};
    r.anchoredPosition = pos;
    r.sizeDelta = size;
    return o;
}

void AddImage(engine::GameObject* o, const std::string& sprite) {
    auto* image = o->AddComponent<engine::Image>();
    auto s = engine::Resources::LoadSprite(sprite);
    // Any border selects slicing, so the panel's corners keep their shape at other sizes. This
    // must come before the move below, which empties s.
    if (s && (s->border.x > 0 || s->border.y > 0 || s->border.z > 0 || s->border.w > 0))
        image->SetType(engine::ImageType::Sliced);
    image->SetSprite(std::move(s));
    image->raycastTarget = false;
}

void AddText(engine::GameObject* o, const std::string& text, int size) {
    auto* label = o->AddComponent<engine::Text>();
    label->SetText(text);
    label->fontSize = size;
    label->SetColor(c_Ink);
    label->raycastTarget = false;
}

} // namespace

TutorialController* BuildFirstGameHints(engine::GameObject* parent) {
    engine::GameObject* root = engine::GameObject::Create("FirstGameHints", parent);
    engine::RectTransform& r = root->Rect();
    // Corner anchors with a zero sizeDelta make the root exactly as large as its parent.
    r.anchorMin = {0, 0};
    r.anchorMax = {1, 1};
    r.sizeDelta = {0, 0};
    auto* hints = root->AddComponent<TutorialController>();

    // Memorising: the bottom band is free (the drawing controls show once drawing starts).
    engine::GameObject* explanation = At("FirstExplanation", root, {0.5f, 0}, {0, 230}, {900, 190});
    AddImage(explanation, "ui_panel");
    AddText(At("Label", explanation, {0.5f, 0.5f}, {0, 0}, {840, 150}), "Remember this shape!", 64);
    explanation->SetActive(false);
    hints->m_FirstExplanation = explanation;

    // Drawing: the hand points at the middle of the picture square, the line sits just above it.
    engine::GameObject* hint = At("DrawingHint", root, {0.5f, 0.5f}, {0, 0}, {1080, 1300});
    AddImage(At("Hand", hint, {0.5f, 0.5f}, {40, -110}, {240, 240}), "ui_hand");
    // Anchored to the hint's top edge, 650 above its centre, so the line's centre lies at 610 and
    // its box spans 550 to 670.
    engine::GameObject* line = At("Line", hint, {0.5f, 1}, {0, -40}, {900, 120});
    AddImage(line, "ui_panel");
    AddText(At("Label", line, {0.5f, 0.5f}, {0, 0}, {860, 100}), "Now draw it from memory!", 56);
    hint->SetActive(false);
    hints->m_Tutorial = hint;
    return hints;
}
