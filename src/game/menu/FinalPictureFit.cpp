/*
 * Gives callers one holder object under a root, found again by name on later calls, so repeated
 * fits don't stack holders. A null root yields null, and a holder already destroyed is replaced.
 */
#include "menu/FinalPictureFit.h"

#include "engine/Object.h"

namespace {
constexpr const char* c_HolderName = "FinalPictureFit";
}

engine::GameObject* FinalPictureFit(engine::GameObject* root) {
    if (!root) return nullptr;
    for (const auto& child : root->Children())
        if (child->Name() == c_HolderName && !child->IsDestroyed()) return child.get();
    engine::GameObject* holder = engine::GameObject::Create(c_HolderName, root);
    engine::RectTransform& r = holder->Rect();
    r.anchorMin = r.anchorMax = r.pivot = {0.5f, 0.5f};
    r.anchoredPosition = {0, 0};
    r.sizeDelta = {0, 0};
    return holder;
}
