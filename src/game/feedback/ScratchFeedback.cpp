/*
 * Keeps this object on the pointer and ties a particle effect to presses. Start chooses the
 * effect: an instance made from the level's brush object when a GameController exists, otherwise
 * one already in the hierarchy. The controller's two events switch CanPlay, which gates the effect
 * but not the movement in Update.
 */
#include "feedback/ScratchFeedback.h"

#include "core/DrawableImage.h"
#include "core/GameController.h"
#include "data/LevelData.h"
#include "data/ZoningData.h"
#include "engine/Input.h"
#include "engine/ui/ParticleSystem.h"

// The effect and the controller reference are left out, because the copy's Start finds its own
// effect and makes its own subscriptions.
ScratchFeedback::ScratchFeedback(const ScratchFeedback& other)
    : ComponentT(other), m_DrawableImage(other.m_DrawableImage), CanPlay(other.CanPlay) {}

void ScratchFeedback::Start() {
    GameController* controller = GameController::Instance();
    if (controller) {
        m_Controller = controller;
        controller->OnGamePreStarted.Add(this, &ScratchFeedback::GamePreStarted);
        controller->OnGameEnded.Add(this, &ScratchFeedback::GameEnded);
        BrushEffect = CreateLevelBrushEffect(*controller);
    } else {
        CanPlay = true;
        BrushEffect = gameObject()->GetComponentInChildren<engine::ParticleSystem>();
    }
}

// Returns null when the level, its brush object, the instance or its particle component is absent;
// Update then only follows the pointer.
engine::ParticleSystem* ScratchFeedback::CreateLevelBrushEffect(GameController& controller) {
    LevelData* level = controller.LevelData();
    if (!level) return nullptr;
    const engine::GameObject* brush = level->Zoning()->MainPattern().BrushParticles();
    if (!brush) return nullptr;
    engine::GameObject* instance = engine::Instantiate(brush, gameObject());
    if (!instance) return nullptr;
    // At this object's pivot, which follows the finger.
    engine::RectTransform& rect = instance->Rect();
    // Equal anchors reduce to one point of the parent, so with a zero offset the instance's pivot
    // lies on it. A parent pivot of (0.5, 0.5) gives the parent's centre.
    rect.anchorMin = rect.anchorMax = gameObject()->GetRectTransform().pivot;
    rect.anchoredPosition = {0, 0};
    engine::ParticleSystem* effect = instance->GetComponent<engine::ParticleSystem>();
    // An effect that is already playing has to wait for the first press.
    if (effect) effect->Stop();
    return effect;
}

void ScratchFeedback::GamePreStarted() {
    CanPlay = true;
}

void ScratchFeedback::GameEnded() {
    CanPlay = false;
    // Stopped here because Update ignores the pointer's release once CanPlay is false.
    if (engine::ParticleSystem* effect = BrushEffect.Get()) effect->Stop();
}

void ScratchFeedback::Update() {
    if (CanPlay)
        if (engine::ParticleSystem* effect = BrushEffect.Get()) {
            // Only the moment of pressing starts the effect, so a finger already down when CanPlay
            // turns true must be lifted and pressed again.
            if (engine::Input::GetPointerDown()) effect->Play(true);
            if (engine::Input::GetPointerUp()) effect->Stop();
        }
    m_Followed = engine::Input::PointerPosition();
    gameObject()->SetWorldPosition(m_Followed);
}

double ScratchFeedback::NextWake() const {
    // The initial m_Followed of -1e30 equals no real pointer position, so the first move is not
    // slept through.
    return engine::Input::GetPointerHeld() || !(engine::Input::PointerPosition() == m_Followed) ? 0.0
                                                                                                : c_NoWake;
}

void ScratchFeedback::OnDestroy() {
    if (GameController* controller = m_Controller.Get()) {
        controller->OnGamePreStarted.RemoveOwner(this);
        controller->OnGameEnded.RemoveOwner(this);
    }
}

void ScratchFeedback::RemapReferences(const engine::CloneMap& map) {
    BrushEffect.Remap(map);
    m_DrawableImage.Remap(map);
}
