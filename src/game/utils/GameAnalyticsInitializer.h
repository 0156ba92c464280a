#pragma once
// Starts the analytics service once per launch, one frame after the menu scene first becomes active. When
// the app starts in the game scene it waits for the first switch to the menu scene. Its object is an
// ordinary scene object that goes with the menu scene; by then its work is done.
#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/Routine.h"

class GameAnalyticsInitializer : public engine::ComponentT<GameAnalyticsInitializer> {
  public:
    static constexpr const char* c_ObjectName = "GameAnalytics Initializer";
    static constexpr int c_MenuScene = 0;

    // Start-up operation: creates the initializer object now if the menu scene is active, otherwise as soon
    // as it becomes active.
    static void Create();
    // Handler of the active-scene-changed notification (old scene, new scene).
    static void OnSceneChanged(int current, int next);

    void Start() override;

  private:
    engine::Routine InitializeNextFrame();

    static inline engine::Event<int, int>::Id s_SceneChangedId = 0;
};
