#include "highlight/InvertedMaskedImage.h"

#include "engine/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Mask.h"

void InvertedMaskedImage::Awake() {
    Image::Awake();
    EnsureStencilMaterial();
}

void InvertedMaskedImage::EnsureStencilMaterial() {
    // The own copy is dropped when someone gives the element another material: take a new one then.
    const char* property = engine::Mask::c_StencilCompProperty;
    if (HasOwnMaterial() && RenderMaterial()->HasInt(property) &&
        RenderMaterial()->GetInt(property) == c_StencilNotEqual)
        return;
    material()->SetInt(property, c_StencilNotEqual);
}

engine::Vec2 InvertedMaskedImage::CanvasRectSize() {
    if (!m_Canvas)
        if (engine::Canvas* canvas = engine::Canvas::Of(*gameObject())) m_Canvas = canvas->gameObject();
    if (engine::GameObject* canvas = m_Canvas.Get()) return canvas->Size();
    return engine::CanvasScaler::CanvasSize();
}

void InvertedMaskedImage::LateUpdate() {
    EnsureStencilMaterial();
    if (!m_ChangeSize) return;
    if (!m_Parent) m_Parent = gameObject()->Parent();
    engine::GameObject* parent = m_Parent.Get();
    if (!parent || !parent->RectHasChanged()) return;
    // The flag is the hole's and may be read by others, so it is left set; writing only differences keeps
    // this element's own rectangle untouched while nothing moves.
    const engine::Vec2 offset = parent->GetRectTransform().anchoredPosition;
    const engine::Vec2 position{-offset.x, -offset.y};
    const engine::Vec2 size = CanvasRectSize();
    const engine::RectTransform& now = gameObject()->GetRectTransform();
    if (now.anchoredPosition == position && now.sizeDelta == size) return;
    engine::RectTransform& rect = gameObject()->Rect();
    rect.anchoredPosition = position;
    rect.sizeDelta = size;
}

void InvertedMaskedImage::RemapReferences(const engine::CloneMap& map) {
    Image::RemapReferences(map);
    m_Canvas.Remap(map);
    m_Parent.Remap(map);
}
