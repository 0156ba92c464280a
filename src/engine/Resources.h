#pragma once
// Named resources from the assets folder. A name is never a path: a name with a path separator, "..",
// or a drive or root prefix finds nothing, so content cannot make the game open files outside its assets.
// A name that finds nothing gives an empty result and no error. Loaded resources are kept for the process.
//
// Folders: data/NAME.json, settings/NAME.json, images/NAME.png (+ optional images/NAME.json with "rect" and
// "border"), templates/NAME.json, particles/NAME.json, fonts/NAME.ttf. docs/content.md describes the formats.
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "engine/Texture.h"

namespace engine {

class GameObject;
class Component;
class Font;

class Resources {
  public:
    // A JSON template nested deeper than this is refused (docs/engine.md, Limits).
    static constexpr int c_MaxTemplateDepth = 64;

    static void SetAssetsRoot(const std::filesystem::path& root);
    static const std::filesystem::path& AssetsRoot();

    static bool IsValidName(const std::string& name);

    static std::shared_ptr<const nlohmann::json> LoadData(const std::string& name);
    static std::shared_ptr<const nlohmann::json> LoadSettings(const std::string& name);
    static std::shared_ptr<Texture> LoadTexture(const std::string& name);
    static std::shared_ptr<Sprite> LoadSprite(const std::string& name);
    // An object template: the root of a tree that lives outside every scene; copy it with Instantiate.
    static GameObject* LoadTemplate(const std::string& name);
    // A particle template: an object template whose root carries a particle system.
    static GameObject* LoadParticles(const std::string& name);
    // A TrueType font, fonts/NAME.ttf (the game ships its own, so no system font path is read).
    static std::shared_ptr<Font> LoadFont(const std::string& name);

    // Templates made in code (the game's own component types); found before templates/NAME.json.
    static void RegisterTemplate(const std::string& name, std::function<void(GameObject& root)> build);
    // Resources made in code (tests, fallbacks); found before the assets folder.
    static void AddSprite(const std::string& name, std::shared_ptr<Sprite> sprite);
    static void AddData(const std::string& name, nlohmann::json data);

    // Whether a file for this name exists (the validator uses these; they load nothing).
    static bool HasFile(const std::string& folder, const std::string& name, const std::string& extension);

    // Forgets everything loaded or added (tests).
    static void Clear();
};

// Makes components from their JSON description in templates. The engine registers its own UI types; the
// game registers its own.
class ComponentFactory {
  public:
    using Make = std::function<Component*(GameObject& owner, const nlohmann::json& desc)>;
    static void Register(const std::string& type, Make make);
    static Component* Create(const std::string& type, GameObject& owner, const nlohmann::json& desc);
    // Builds a node (and its children) from JSON under parent (a template root or part of one). It recurses:
    // templates from files are checked against Resources::c_MaxTemplateDepth first.
    static void BuildNode(GameObject& node, const nlohmann::json& desc);
};

// Defined by the UI toolkit: registers Image, Text, CanvasGroup, Animator, ParticleSystem and friends.
void RegisterBuiltinComponentFactories();

} // namespace engine
