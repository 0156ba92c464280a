/*
 * Walks the live object tree from the world's roots and flattens it into one JSON array, returned
 * as text. DumpSceneJson starts each root with an empty parent path, and DumpObject appends an
 * object's entry before it descends into the children, so a parent always precedes its subtree.
 * Nothing is kept between calls: a dump shows the state at the moment it is asked for.
 */
#include "engine/SceneDump.h"

#include <nlohmann/json.hpp>

#include "engine/Object.h"
#include "engine/World.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"

namespace engine {

namespace {

// The renderer's order: roots in order, each object before its children.
void DumpObject(const GameObject& obj, const std::string& parentPath, nlohmann::ordered_json& out) {
    // Returning before the loop over the children leaves out the whole subtree. Inactive objects
    // are still listed.
    if (obj.IsDestroyed()) return;
    const std::string path = parentPath.empty() ? obj.Name() : parentPath + "/" + obj.Name();
    const Rect r = obj.WorldRect();
    nlohmann::ordered_json o = {
        {"name", obj.Name()},
        {"path", path},
        {"active", obj.ActiveSelf()},
        {"activeInHierarchy", obj.ActiveInHierarchy()},
        {"rect", {r.x, r.y, r.width, r.height}},
        {"text", nullptr},
        {"fill", nullptr},
        {"alpha", CanvasGroup::EffectiveAlpha(obj)},
        {"interactable", nullptr},
        {"isOn", nullptr},
    };
    if (const Text* text = obj.GetComponent<Text>()) o["text"] = text->text();
    if (const Image* image = obj.GetComponent<Image>(); image && image->type() == ImageType::Filled)
        o["fill"] = image->FillAmount();
    // Replaces the fade-only value set above: a group alpha of 0.5 over a colour alpha of 0.5
    // gives 0.25.
    if (const Graphic* graphic = obj.GetComponent<Graphic>())
        o["alpha"] = CanvasGroup::EffectiveAlpha(obj) * graphic->color().a;
    if (const Selectable* control = obj.GetComponent<Selectable>())
        o["interactable"] = control->IsInteractable();
    if (const Toggle* toggle = obj.GetComponent<Toggle>()) o["isOn"] = toggle->isOn();
    out.push_back(std::move(o));
    for (const auto& child : obj.Children())
        DumpObject(*child, path, out);
}

} // namespace

std::string DumpSceneJson() {
    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    for (const GameObject* root : World::RootObjects())
        if (root) DumpObject(*root, "", out);
    return out.dump(1) + "\n";
}

} // namespace engine
