#include "engine/ui/Button.h"

namespace engine {

void Button::OnPointerClick(const PointerEventData&) {
    Press();
}

void Button::Press() {
    if (!IsActiveAndEnabled() || !IsInteractable()) return;
    onClick.Invoke();
}

void Button::RemapReferences(const CloneMap& map) {
    Selectable::RemapReferences(map);
    onClick.Remap(map);
}

} // namespace engine
