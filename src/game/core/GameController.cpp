#include "core/GameController.h"

#include "core/DrawableImage.h"
#include "engine/Log.h"
#include "engine/World.h"

engine::Ref<GameController> GameController::s_Instance;

GameController* GameController::Instance() {
    if (GameController* live = s_Instance.Get()) return live;
    s_Instance = engine::FindObjectOfType<GameController>();
    return s_Instance.Get();
}

void GameController::Awake() {
    s_Instance = this;
}

void GameController::EndGame() {
    if (DrawableImage* canvas = m_DrawBehaviour.Get()) canvas->SetCanvasEnabled(false);
    OnGameEnded.Invoke();
    engine::Log::Info("Game Ended");
}
