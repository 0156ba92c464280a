/*
 * Create either builds the object at once or leaves a scene-change handler that calls Create again
 * when the menu scene arrives; the object's Start then runs the routine that initialises the SDK.
 */
#include "utils/GameAnalyticsInitializer.h"

#include "engine/World.h"
#include "services/analytics/AnalyticsSdk.h"

void GameAnalyticsInitializer::Create() {
    if (engine::SceneManager::ActiveSceneIndex() == c_MenuScene) {
        engine::GameObject::Create(c_ObjectName)->AddComponent<GameAnalyticsInitializer>();
        return;
    }
    auto& changed = engine::SceneManager::ActiveSceneChanged();
    if (s_SceneChangedId) changed.Remove(s_SceneChangedId); // a single subscription, however often asked
    s_SceneChangedId = changed.Add(&GameAnalyticsInitializer::OnSceneChanged);
}

void GameAnalyticsInitializer::OnSceneChanged(int /*current*/, int next) {
    if (next != c_MenuScene) return;
    // Unsubscribing before Create keeps later returns to the menu from making another initializer.
    // An id of 0 means that no subscription is held, which is what Create tests.
    engine::SceneManager::ActiveSceneChanged().Remove(s_SceneChangedId);
    s_SceneChangedId = 0;
    Create();
}

void GameAnalyticsInitializer::Start() {
    StartRoutine(InitializeNextFrame());
}

engine::Routine GameAnalyticsInitializer::InitializeNextFrame() {
    co_await engine::WaitForFrame();
    services::AnalyticsSdk::Instance().Initialize();
}
