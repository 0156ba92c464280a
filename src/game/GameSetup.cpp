#include "GameSetup.h"

#include "MenuSceneBuilder.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/World.h"

namespace {
// Stand-in scenes until the real menu and game scenes are built: one object that logs its start.
class SceneBanner : public engine::ComponentT<SceneBanner> {
public:
    std::string text;
    void Start() override { engine::Log::Info(text); }
};

void BuildPlaceholder(int index) {
    auto* root = engine::GameObject::Create(index == 0 ? "MenuScene" : "GameScene");
    root->Rect().anchorMin = {0, 0};
    root->Rect().anchorMax = {1, 1};
    root->Rect().sizeDelta = {0, 0};
    root->AddComponent<SceneBanner>()->text = index == 0 ? "Menu scene started" : "Game scene started";
}
} // namespace

void RegisterGame(const GameLaunchOptions&) {
    engine::SceneManager::RegisterScene(MenuSceneBuilder::c_BuildIndex, [] { MenuSceneBuilder::Build(); });
    engine::SceneManager::RegisterScene(1, [] { BuildPlaceholder(1); });
}
