/*
 * Sends a click to onClick or, when the active button is not interactable, to onRefusedClick; an
 * inactive button fires neither.
 */
#include "engine/ui/Button.h"

namespace engine {

void Button::OnPointerClick(const PointerEventData&) {
    if (IsActiveAndEnabled() && !IsInteractable()) {
        onRefusedClick.Invoke();
        return;
    }
    Press();
}

void Button::Press() {
    if (!IsActiveAndEnabled() || !IsInteractable()) return;
    onClick.Invoke();
}

void Button::RemapReferences(const CloneMap& map) {
    Selectable::RemapReferences(map);
    onClick.Remap(map);
    onRefusedClick.Remap(map);
}

} // namespace engine
