// The engine's own component types for templates (docs/content.md describes the fields).
#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Mask.h"
#include "engine/ui/ParticleSystem.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"
#include "engine/ui/UiJson.h"

namespace engine {

namespace {

using nlohmann::json;
namespace uj = uijson;

// The factories below all create their component through this, so "enabled" works alike for each
// of them and defaults to on. The object owns the component; the pointer returned is only
// borrowed.
template <class T> T* Add(GameObject& owner, const json& d) {
    T* c = owner.AddComponent<T>();
    c->SetEnabled(uj::Bool(d, "enabled", true));
    return c;
}

// Each call makes a new material, so two graphics with equal descriptions do not share one. Every
// section is optional and is ignored unless it is a JSON object; entries that do not convert are
// skipped one by one, without dropping the rest.
std::shared_ptr<Material> MaterialFromJson(const json& d) {
    auto m = std::make_shared<Material>(uj::String(d, "effect", Material::c_DefaultEffect));
    m->SetName(uj::String(d, "name"));
    if (d.contains("floats") && d["floats"].is_object())
        for (auto& [k, v] : d["floats"].items())
            if (float f = 0; uj::ToFloat(v, f, k.c_str())) m->SetFloat(k, f);
    if (d.contains("ints") && d["ints"].is_object())
        for (auto& [k, v] : d["ints"].items())
            if (int i = 0; uj::ToInt(v, i, k.c_str())) m->SetInt(k, i);
    if (d.contains("vectors") && d["vectors"].is_object())
        for (auto& [k, v] : d["vectors"].items()) {
            float f[4] = {0, 0, 0, 0};
            // Missing components stay 0, so [1, 2] becomes (1, 2, 0, 0); a value with no numbers
            // sets nothing.
            if (uj::Numbers(v, f, 4) > 0) m->SetVector(k, {f[0], f[1], f[2], f[3]});
        }
    if (d.contains("textures") && d["textures"].is_object())
        for (auto& [k, v] : d["textures"].items())
            if (v.is_string()) m->SetTexture(k, Resources::LoadTexture(v.get<std::string>()));
    return m;
}

// The graphic's current values are the fallbacks, so fields left out of the template keep the
// component's own defaults. The material is replaced only when one is described.
void ReadGraphic(Graphic& g, const json& d) {
    g.SetColor(uj::Col(d, "color", g.color()));
    g.raycastTarget = uj::Bool(d, "raycastTarget", g.raycastTarget);
    if (d.contains("material") && d["material"].is_object()) g.SetMaterial(MaterialFromJson(d["material"]));
}

// The position in this table is cast straight to the enum, so both must keep the same order:
// "middleRight" is at index 5, as is ChildAlignment::MiddleRight. Text that matches no name gives
// def.
ChildAlignment ReadAlignment(const json& d, ChildAlignment def) {
    static const char* names[] = {"upperLeft",   "upperCenter", "upperRight",  "middleLeft", "middleCenter",
                                  "middleRight", "lowerLeft",   "lowerCenter", "lowerRight"};
    std::string s = uj::String(d, "childAlignment");
    for (int i = 0; i < 9; ++i)
        if (s == names[i]) return ChildAlignment(i);
    return def;
}

// Sides that are not given are 0. The layout's previous padding is not consulted, so leaving
// "padding" out sets all four sides to 0.
RectOffset ReadPadding(const json& d) {
    float p[4] = {0, 0, 0, 0};
    if (d.contains("padding")) uj::Numbers(d["padding"], p, 4);
    return {p[0], p[1], p[2], p[3]};
}

// Only "none" changes the transition; other text keeps the component's default. The target graphic
// is stored as a name and not looked up here, so it need not exist yet.
void ReadSelectable(Selectable& s, const json& d) {
    s.SetInteractable(uj::Bool(d, "interactable", true));
    s.targetGraphicName = uj::String(d, "targetGraphic");
    if (uj::String(d, "transition") == "none") s.transition = Selectable::Transition::None;
}

Component* MakeImage(GameObject& o, const json& d) {
    auto* img = Add<Image>(o, d);
    ReadGraphic(*img, d);
    if (std::string sprite = uj::String(d, "sprite"); !sprite.empty())
        img->SetSprite(Resources::LoadSprite(sprite));
    std::string type = uj::String(d, "imageType", "simple");
    // Text that matches none of these falls back to Simple, as an unknown fill method below falls
    // back to Horizontal.
    img->SetType(type == "sliced"   ? ImageType::Sliced
                 : type == "tiled"  ? ImageType::Tiled
                 : type == "filled" ? ImageType::Filled
                                    : ImageType::Simple);
    std::string method = uj::String(d, "fillMethod", "horizontal");
    img->fillMethod = method == "vertical"                          ? FillMethod::Vertical
                      : method == "radial" || method == "radial360" ? FillMethod::Radial360
                                                                    : FillMethod::Horizontal;
    // The fill fields are stored whatever the image type, so code that later switches the image to
    // Filled finds them in place.
    img->fillOrigin = uj::Int(d, "fillOrigin", 0);
    img->fillClockwise = uj::Bool(d, "fillClockwise", true);
    img->SetFillAmount(uj::Float(d, "fillAmount", 1.0f));
    img->preserveAspect = uj::Bool(d, "preserveAspect", false);
    return img;
}

Component* MakeText(GameObject& o, const json& d) {
    auto* t = Add<Text>(o, d);
    ReadGraphic(*t, d);
    t->SetText(uj::String(d, "text"));
    // Without "size" the component's own default font size stays.
    t->fontSize = uj::Int(d, "size", t->fontSize);
    std::string align = uj::String(d, "align", "center");
    t->alignment = align == "left"    ? TextAlignment::Left
                   : align == "right" ? TextAlignment::Right
                                      : TextAlignment::Center;
    t->font = uj::String(d, "font");
    return t;
}

// Alpha is clamped by its setter, so 1.5 becomes 1. The two flags with setters must go through
// them, because those mark the states of the controls as stale; blocksRaycasts is read afresh at
// each raycast and can be a plain field.
Component* MakeCanvasGroup(GameObject& o, const json& d) {
    auto* g = Add<CanvasGroup>(o, d);
    g->SetAlpha(uj::Float(d, "alpha", 1.0f));
    g->SetInteractable(uj::Bool(d, "interactable", true));
    g->blocksRaycasts = uj::Bool(d, "blocksRaycasts", true);
    g->SetIgnoreParentGroups(uj::Bool(d, "ignoreParentGroups", false));
    return g;
}

// The component's description is also the controller's: parameters, states and transitions stand
// directly in d, beside "enabled".
Component* MakeAnimator(GameObject& o, const json& d) {
    auto* a = Add<Animator>(o, d);
    a->SetController(AnimatorController::FromJson(d));
    return a;
}

Component* MakeParticleSystem(GameObject& o, const json& d) {
    auto* ps = Add<ParticleSystem>(o, d);
    ps->SetSettings(ParticleSettings::FromJson(d));
    // The sprite name is read back from the settings, so they must be set first.
    if (!ps->Settings().sprite.empty()) ps->SetSprite(Resources::LoadSprite(ps->Settings().sprite));
    // Child systems are played with their parent: each becomes a child object with a system of its own.
    if (d.contains("children") && d["children"].is_array()) {
        int i = 0;
        for (auto& cd : d["children"]) {
            // Counted before the check, so the number follows the place in the list: under an
            // object named "Fire", an unnamed second entry is "Fire_2" even if the first was
            // skipped.
            ++i;
            if (!cd.is_object()) continue;
            GameObject* child =
                GameObject::Create(uj::String(cd, "name", o.Name() + "_" + std::to_string(i)), &o);
            // Recursive, so a child's description can have "children" of its own, to any depth.
            MakeParticleSystem(*child, cd);
        }
    }
    return ps;
}

// Templates carry no listeners; code has to connect onClick and onRefusedClick after the button is
// made.
Component* MakeButton(GameObject& o, const json& d) {
    auto* b = Add<Button>(o, d);
    ReadSelectable(*b, d);
    return b;
}

Component* MakeToggle(GameObject& o, const json& d) {
    auto* t = Add<Toggle>(o, d);
    ReadSelectable(*t, d);
    // Sets the starting state without notifying, since building a toggle is not a user's choice.
    t->SetIsOnWithoutNotify(uj::Bool(d, "isOn", false));
    // Graphic and group are kept as names, so the order in which the template's objects are made
    // does not matter here.
    t->graphicName = uj::String(d, "graphic");
    t->groupName = uj::String(d, "group");
    return t;
}

Component* MakeToggleGroup(GameObject& o, const json& d) {
    auto* g = Add<ToggleGroup>(o, d);
    g->allowSwitchOff = uj::Bool(d, "allowSwitchOff", false);
    return g;
}

// Cell size, spacing, constraint count and alignment fall back to the component's current values;
// padding falls back to 0 through ReadPadding.
Component* MakeGrid(GameObject& o, const json& d) {
    auto* g = Add<GridLayoutGroup>(o, d);
    g->SetCellSize(uj::V2(d, "cellSize", g->cellSize()));
    g->SetSpacing(uj::V2(d, "spacing", g->spacing()));
    g->SetConstraintCount(uj::Int(d, "constraintCount", g->constraintCount()));
    g->SetPadding(ReadPadding(d));
    g->SetChildAlignment(ReadAlignment(d, g->childAlignment()));
    return g;
}

// Here "spacing" is one number, while the grid takes a pair.
Component* MakeHorizontal(GameObject& o, const json& d) {
    auto* h = Add<HorizontalLayoutGroup>(o, d);
    h->SetSpacing(uj::Float(d, "spacing", h->spacing()));
    h->SetPadding(ReadPadding(d));
    h->SetChildAlignment(ReadAlignment(d, h->childAlignment()));
    h->SetFitWidth(uj::Bool(d, "fitWidth", h->fitWidth()));
    return h;
}

// Content and viewport are only stored by name. The other fields keep the component's defaults
// when left out, except the movement type, which becomes Elastic when absent or unknown.
Component* MakeScrollRect(GameObject& o, const json& d) {
    auto* s = Add<ScrollRect>(o, d);
    s->contentName = uj::String(d, "content");
    s->viewportName = uj::String(d, "viewport");
    s->horizontal = uj::Bool(d, "horizontal", s->horizontal);
    s->vertical = uj::Bool(d, "vertical", s->vertical);
    std::string movement = uj::String(d, "movementType", "elastic");
    s->movementType = movement == "clamped"        ? ScrollRect::MovementType::Clamped
                      : movement == "unrestricted" ? ScrollRect::MovementType::Unrestricted
                                                   : ScrollRect::MovementType::Elastic;
    s->elasticity = uj::Float(d, "elasticity", s->elasticity);
    s->inertia = uj::Bool(d, "inertia", s->inertia);
    s->decelerationRate = uj::Float(d, "decelerationRate", s->decelerationRate);
    return s;
}

Component* MakeMask(GameObject& o, const json& d) {
    auto* m = Add<Mask>(o, d);
    m->showMaskGraphic = uj::Bool(d, "showMaskGraphic", true);
    return m;
}

// A canvas reads no field but "enabled"; switched off, it hides the tree under it.
Component* MakeCanvas(GameObject& o, const json& d) {
    return Add<Canvas>(o, d);
}

} // namespace

// Ties the type names written in templates to the functions above. Run it before building
// templates that use them. The strings are part of the template format, so renaming one breaks the
// templates that contain it.
void RegisterBuiltinComponentFactories() {
    ComponentFactory::Register("Image", MakeImage);
    ComponentFactory::Register("Text", MakeText);
    ComponentFactory::Register("CanvasGroup", MakeCanvasGroup);
    ComponentFactory::Register("Animator", MakeAnimator);
    ComponentFactory::Register("ParticleSystem", MakeParticleSystem);
    ComponentFactory::Register("Button", MakeButton);
    ComponentFactory::Register("Toggle", MakeToggle);
    ComponentFactory::Register("ToggleGroup", MakeToggleGroup);
    ComponentFactory::Register("GridLayoutGroup", MakeGrid);
    ComponentFactory::Register("HorizontalLayoutGroup", MakeHorizontal);
    ComponentFactory::Register("ScrollRect", MakeScrollRect);
    ComponentFactory::Register("Mask", MakeMask);
    ComponentFactory::Register("Canvas", MakeCanvas);
}

} // namespace engine
