/*
 * Turns asset names into JSON, fonts, textures, sprites and object trees, mostly through one
 * process-wide cache. A load checks the name, looks in the cache, then reads a file below the
 * assets root and stores what it made. Object trees come either from a registered builder or from
 * JSON, whose depth is checked before BuildNode walks it and calls the factory registered for each
 * component type. Particle files are wrapped as a one-component node and take the same path. The
 * cache has no lock, so loads and registrations must not run at the same time on different
 * threads.
 */
#include "engine/Resources.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <nlohmann/json.hpp>
#include <vector>

#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/RegularFile.h"
#include "engine/render/Font.h"
#include "engine/render/Png.h"
#include "engine/ui/UiJson.h"

namespace engine {

namespace fs = std::filesystem;

namespace {
// A null entry in textures is meaningful: it marks an image that exists but was refused, so it is
// neither decoded nor reported again while the entry stays.
struct Cache {
    fs::path root = "assets";
    std::map<std::string, std::shared_ptr<const nlohmann::json>> data, settings;
    std::map<std::string, std::shared_ptr<Texture>> textures;
    std::map<std::string, std::shared_ptr<Sprite>> sprites;
    std::map<std::string, std::shared_ptr<GameObject>> templates, particles;
    std::map<std::string, std::function<void(GameObject&)>> templateBuilders;
    std::map<std::string, ComponentFactory::Make> factories;
    bool builtins = false;
};
// Built on first use, so a registration made from another file's static initializer already finds
// a constructed cache.
Cache& C() {
    static Cache c;
    return c;
}

// Far above any JSON the game ships (the largest is under 10 KB).
constexpr size_t c_MaxJsonBytes = size_t(32) << 20;

// Nothing, quietly, when there is no file; an error line when something else is in its place.
std::shared_ptr<const nlohmann::json> ReadJson(const fs::path& path) {
    std::string text, why;
    const FileRead read = ReadRegularFile(path, text, c_MaxJsonBytes, why);
    if (read == FileRead::Failed) Log::Error("Resources: cannot read " + path.string() + ": " + why);
    if (read != FileRead::Ok) return nullptr;
    // The last argument turns exceptions off: malformed text gives a discarded value, tested
    // below, instead of a throw.
    auto j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded()) {
        Log::Error("Resources: cannot parse " + path.string());
        return nullptr;
    }
    return std::make_shared<const nlohmann::json>(std::move(j));
}

// The extension is joined as text, so a dot in the name survives: "a.b" with ".json" gives
// "a.b.json". Callers check the name with IsValidName first, because a name starting with a slash
// would replace the whole path before it.
fs::path PathOf(const std::string& folder, const std::string& name, const std::string& ext) {
    return C().root / folder / (name + ext);
}

void EnsureBuiltins() {
    if (C().builtins) return;
    // Set before the registration runs, so that a call coming back here from inside it returns at
    // once.
    C().builtins = true;
    RegisterBuiltinComponentFactories();
}

// The "name" of a node, or the fallback when it has none that is text (value() would throw on other types).
std::string NodeName(const nlohmann::json& desc, const std::string& fallback) {
    auto it = desc.find("name");
    return it != desc.end() && it->is_string() ? it->get<std::string>() : fallback;
}

// Four numbers under key ("rect", "border"); false when missing or not four numbers, so content cannot throw.
bool ReadFour(const nlohmann::json& meta, const char* key, float (&out)[4]) {
    auto it = meta.find(key);
    if (it == meta.end() || !it->is_array() || it->size() != 4) return false;
    // Converted into a local array first, so that out keeps all its old values when, say, the
    // third number fails. A file whose top level is not an object ends at the find above, which
    // then finds nothing.
    float v[4];
    for (size_t i = 0; i < 4; ++i)
        if (!uijson::ToFloat((*it)[i], v[i], key)) return false;
    std::copy(v, v + 4, out);
    return true;
}

// How many levels of objects a template makes (its "children", and its particle systems' child systems),
// counted without recursion and no further than the limit.
int TemplateDepth(const nlohmann::json& desc, int limit) {
    std::vector<std::pair<const nlohmann::json*, int>> todo{{&desc, 1}};
    int deepest = 0;
    while (!todo.empty()) {
        auto [node, depth] = todo.back();
        todo.pop_back();
        deepest = std::max(deepest, depth);
        // Children of a node past the limit are never queued, so the result is at most limit + 1.
        // With a limit of 3, a chain of 10 levels gives 4.
        if (deepest > limit) break;
        auto it = node->find("children");
        if (it != node->end() && it->is_array())
            for (auto& child : *it)
                if (child.is_object()) todo.emplace_back(&child, depth + 1);
        // A particle system's child systems become child objects of its node, nested as deep as they are.
        auto components = node->find("components");
        // The system is queued at its node's own depth because it is a component, not a further
        // object. On a node at depth 2 it counts as 2, and its child systems as 3.
        if (components != node->end() && components->is_array())
            for (auto& c : *components)
                if (c.is_object() && c.value("type", nlohmann::json()) == "ParticleSystem")
                    todo.emplace_back(&c, depth);
    }
    return deepest;
}

// Building, copying the description and every later walk of the tree recurse, so a template nested without
// end is refused whole (one error line).
bool TooDeep(const std::string& name, const nlohmann::json& desc) {
    if (TemplateDepth(desc, Resources::c_MaxTemplateDepth) <= Resources::c_MaxTemplateDepth) return false;
    Log::Error("Resources: template " + name + " is nested more than " +
               std::to_string(Resources::c_MaxTemplateDepth) + " levels deep");
    return true;
}

// Null only when the template is nested too deeply, and then no object has been made yet. The name
// passed in serves when the description has no text under "name".
std::shared_ptr<GameObject> BuildTemplateFromJson(const std::string& name, const nlohmann::json& desc) {
    if (TooDeep(name, desc)) return nullptr;
    EnsureBuiltins();
    auto root = GameObject::CreateTemplate(NodeName(desc, name));
    ComponentFactory::BuildNode(*root, desc);
    return root;
}
} // namespace

void Resources::SetAssetsRoot(const fs::path& root) {
    // Entries loaded from the old root must not answer for the new one. This drops registered
    // template builders and added sprites and data too, so set the root before registering them.
    Clear();
    C().root = root;
}

const fs::path& Resources::AssetsRoot() {
    return C().root;
}

// Keeps a name to a single file name inside its folder, of 1 to 200 bytes. Two dots in a row are
// refused anywhere, so "a..b" fails as well, while "a.b" passes.
bool Resources::IsValidName(const std::string& name) {
    if (name.empty() || name.size() > 200) return false;
    if (name == "." || name == ".." || name.find("..") != std::string::npos) return false;
    for (char ch : name) {
        // Without the cast, a UTF-8 byte such as 0xC3 would be -61 where char is signed, and would
        // be refused as a control character.
        if (ch == '/' || ch == '\\' || ch == ':' || ch == '\0' || (unsigned char)ch < 32) return false;
    }
    if (name[0] == '~') return false;
    return true;
}

// Looks only at the disk: a sprite, data or template registered from code does not count. A file
// system error reads as false instead of throwing.
bool Resources::HasFile(const std::string& folder, const std::string& name, const std::string& ext) {
    if (!IsValidName(name)) return false;
    std::error_code ec;
    return fs::is_regular_file(PathOf(folder, name, ext), ec);
}

std::shared_ptr<const nlohmann::json> Resources::LoadData(const std::string& name) {
    if (!IsValidName(name)) return nullptr;
    auto& c = C();
    if (auto it = c.data.find(name); it != c.data.end()) return it->second;
    auto j = ReadJson(PathOf("data", name, ".json"));
    // Only a success is stored, so a file that is missing now can still be found by a later call.
    if (j) c.data[name] = j;
    return j;
}

std::shared_ptr<const nlohmann::json> Resources::LoadSettings(const std::string& name) {
    if (!IsValidName(name)) return nullptr;
    auto& c = C();
    if (auto it = c.settings.find(name); it != c.settings.end()) return it->second;
    auto j = ReadJson(PathOf("settings", name, ".json"));
    if (j) c.settings[name] = j;
    return j;
}

std::shared_ptr<Font> Resources::LoadFont(const std::string& name) {
    if (!IsValidName(name)) return nullptr;
    // Not kept in the cache here: each call goes to Font::Load.
    return Font::Load(PathOf("fonts", name, ".ttf").string());
}

std::shared_ptr<Texture> Resources::LoadTexture(const std::string& name) {
    if (!IsValidName(name)) return nullptr;
    auto& c = C();
    if (auto it = c.textures.find(name); it != c.textures.end()) return it->second;
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    std::string why;
    const fs::path path = PathOf("images", name, ".png");
    if (!LoadPng(path.string(), w, h, rgba, &why)) {
        // A name without a file finds nothing quietly; a file that is there but unusable is a content fault,
        // reported once: the name then finds nothing for the rest of the process.
        std::error_code ec;
        if (fs::exists(path, ec)) {
            Log::Error("Resources: image " + path.string() + " refused: " + why);
            c.textures[name] = nullptr;
        }
        return nullptr;
    }
    auto tex = std::make_shared<Texture>(w, h, name);
    // The count is the smaller of the decoded bytes and width * height * 4, for example 24 for a 2
    // by 3 image. Widening before the multiplication keeps large sizes from overflowing int.
    std::memcpy(tex->MutablePixels(), rgba.data(), std::min(rgba.size(), size_t(w) * size_t(h) * 4));
    tex->MarkChanged({0, 0, w, h});
    tex->Apply();
    c.textures[name] = tex;
    return tex;
}

std::shared_ptr<Sprite> Resources::LoadSprite(const std::string& name) {
    if (!IsValidName(name)) return nullptr;
    auto& c = C();
    if (auto it = c.sprites.find(name); it != c.sprites.end()) return it->second;
    auto tex = LoadTexture(name);
    if (!tex) return nullptr;
    auto sprite = Sprite::Create(tex, {}, name);
    // The JSON beside the image is optional, and its two keys are read separately: a bad "border"
    // still lets a good "rect" through, and a key that fails leaves what Sprite::Create set.
    if (auto meta = ReadJson(PathOf("images", name, ".json"))) {
        float v[4];
        if (ReadFour(*meta, "rect", v)) sprite->rect = {v[0], v[1], v[2], v[3]};
        if (ReadFour(*meta, "border", v)) sprite->border = {v[0], v[1], v[2], v[3]};
    }
    c.sprites[name] = sprite;
    return sprite;
}

GameObject* Resources::LoadTemplate(const std::string& name) {
    if (!IsValidName(name)) return nullptr;
    auto& c = C();
    if (auto it = c.templates.find(name); it != c.templates.end()) return it->second.get();
    std::shared_ptr<GameObject> root;
    // A registered builder wins over a template file of the same name, which is then not read at
    // all.
    if (auto b = c.templateBuilders.find(name); b != c.templateBuilders.end()) {
        root = GameObject::CreateTemplate(name);
        b->second(*root);
    } else if (auto j = ReadJson(PathOf("templates", name, ".json"))) {
        if (j->is_object())
            root = BuildTemplateFromJson(name, *j);
        else
            Log::Error("Resources: not an object template: " + PathOf("templates", name, ".json").string());
    }
    // A failure is not cached, so the next call tries again and logs its error again.
    if (!root) return nullptr;
    c.templates[name] = root;
    // The cache holds the reference behind this raw pointer, so do not keep the pointer across
    // Clear or a RegisterTemplate of the same name.
    return root.get();
}

GameObject* Resources::LoadParticles(const std::string& name) {
    if (!IsValidName(name)) return nullptr;
    auto& c = C();
    if (auto it = c.particles.find(name); it != c.particles.end()) return it->second.get();
    auto j = ReadJson(PathOf("particles", name, ".json"));
    if (!j) return nullptr;
    if (!j->is_object()) {
        Log::Error("Resources: not a particle template: " + PathOf("particles", name, ".json").string());
        return nullptr;
    }
    // A particle file describes the system itself; wrap it as a node with one ParticleSystem component (its
    // child systems nest as a template's children do, so the depth is checked before the copy).
    if (TooDeep(name, *j)) return nullptr;
    nlohmann::json node = {{"name", name}, {"components", nlohmann::json::array()}};
    node["components"].push_back(*j);
    // Overwrites any "type" the file has, so that the factory lookup and the depth count both
    // treat the entry as a particle system.
    node["components"][0]["type"] = "ParticleSystem";
    // Not null here: the wrapper adds no level to the depth checked above, since a component
    // counts at its node's depth.
    auto root = BuildTemplateFromJson(name, node);
    c.particles[name] = root;
    return root.get();
}

void Resources::RegisterTemplate(const std::string& name, std::function<void(GameObject&)> build) {
    C().templateBuilders[name] = std::move(build);
    // Drops the tree built earlier under this name, so that the next LoadTemplate runs the new
    // builder.
    C().templates.erase(name);
}

void Resources::AddSprite(const std::string& name, std::shared_ptr<Sprite> sprite) {
    // An added sprite takes the place of a file or an earlier entry of that name, while holders of
    // the old sprite keep theirs. The name is not checked here, but LoadSprite finds only names
    // that IsValidName accepts.
    C().sprites[name] = std::move(sprite);
}

void Resources::AddData(const std::string& name, nlohmann::json data) {
    C().data[name] = std::make_shared<const nlohmann::json>(std::move(data));
}

// Leaves the root and the component factories as they are. Shared pointers already handed out keep
// their assets alive, and images refused earlier are tried again on the next load.
void Resources::Clear() {
    auto& c = C();
    c.data.clear();
    c.settings.clear();
    c.textures.clear();
    c.sprites.clear();
    c.templates.clear();
    c.particles.clear();
    c.templateBuilders.clear();
}

// ---------------------------------------------------------------------------------------------- factories

void ComponentFactory::Register(const std::string& type, Make make) {
    C().factories[type] = std::move(make);
}

Component* ComponentFactory::Create(const std::string& type, GameObject& owner, const nlohmann::json& desc) {
    // Needed here as well as in BuildTemplateFromJson, since Create and BuildNode can be called
    // without going through a template.
    EnsureBuiltins();
    auto it = C().factories.find(type);
    if (it == C().factories.end()) {
        Log::Error("Resources: unknown component type " + type);
        return nullptr;
    }
    return it->second(owner, desc);
}

namespace {
// All or nothing: if y fails to convert, def is returned whole, not mixed with the new x. Elements
// after the second are ignored, so [1, 2, 3] gives (1, 2).
Vec2 V2(const nlohmann::json& j, const char* key, Vec2 def) {
    Vec2 v = def;
    if (!j.contains(key) || !j[key].is_array() || j[key].size() < 2 ||
        !uijson::ToFloat(j[key][0], v.x, key) || !uijson::ToFloat(j[key][1], v.y, key))
        return def;
    return v;
}
} // namespace

// Fills an existing node in a fixed order: rect, components, children, active. It recurses once
// per level of children and relies on the depth check made before it in BuildTemplateFromJson. A
// component of unknown type is logged by Create and skipped, and the rest of the node is still
// built.
void ComponentFactory::BuildNode(GameObject& node, const nlohmann::json& desc) {
    if (desc.contains("rect") && desc["rect"].is_object()) {
        auto& r = desc["rect"];
        RectTransform& t = node.Rect();
        // The current value is passed as the default, so a missing or malformed key leaves that
        // field unchanged.
        t.anchorMin = V2(r, "anchorMin", t.anchorMin);
        t.anchorMax = V2(r, "anchorMax", t.anchorMax);
        t.pivot = V2(r, "pivot", t.pivot);
        t.anchoredPosition = V2(r, "pos", t.anchoredPosition);
        t.sizeDelta = V2(r, "size", t.sizeDelta);
        t.localScale = V2(r, "scale", t.localScale);
    }
    if (desc.contains("components") && desc["components"].is_array())
        for (auto& cd : desc["components"])
            if (cd.is_object() && cd.contains("type") && cd["type"].is_string())
                Create(cd["type"].get<std::string>(), node, cd);
    if (desc.contains("children") && desc["children"].is_array())
        for (auto& ch : desc["children"]) {
            if (!ch.is_object()) continue;
            GameObject* child = GameObject::Create(NodeName(ch, "Child"), &node);
            BuildNode(*child, ch);
        }
    // Applied last, when the node's components and its whole subtree, with the children's own
    // "active" values, are in place.
    if (desc.contains("active") && desc["active"].is_boolean()) node.SetActive(desc["active"].get<bool>());
}

} // namespace engine
