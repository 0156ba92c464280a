/*
 * Turns pointer travel into vibration pulses. Start computes the travel threshold and, where a
 * GameController exists, keeps the component disabled until that controller's event calls
 * EnableHaptic. LateUpdate then measures presses and drags and passes each due test to
 * TryToVibrate, which checks the player's setting first and the painted pixels after.
 */
#include "feedback/DrawHaptic.h"

#include <cmath>

#include "core/CheckImage.h"
#include "core/DrawableImage.h"
#include "core/GameController.h"
#include "data/PlayerData.h"
#include "engine/Input.h"
#include "services/haptics/Vibration.h"

// The threshold, the travel and the controller reference are not copied; the copy's own Start sets
// it up.
DrawHaptic::DrawHaptic(const DrawHaptic& other)
    : ComponentT(other), m_Draw(other.m_Draw), m_CheckImage(other.m_CheckImage) {}

void DrawHaptic::Start() {
    services::Vibration::Instance().Init();
    // A screen 1080 pixels wide gives 1080 * 0.125 = 135 pixels.
    Threshold = float(engine::Screen::width()) * c_ThresholdScreenShare;
    if (GameController* controller = GameController::Instance()) {
        SetEnabled(false);
        m_Controller = controller;
        controller->OnGamePreStarted.Add(this, &DrawHaptic::EnableHaptic);
    } else {
        SetEnabled(true);
    }
}

void DrawHaptic::EnableHaptic() {
    if (GameController* controller = m_Controller.Get())
        controller->OnGamePreStarted.Remove(this, &DrawHaptic::EnableHaptic);
    // With the reference cleared, OnDestroy has no subscription left to remove.
    m_Controller.Reset();
    SetEnabled(true);
}

void DrawHaptic::LateUpdate() {
    const engine::Vec2 position = engine::Input::PointerPosition();
    if (engine::Input::GetPointerDown()) {
        // Set before the held branch below, so the jump from the previous stroke's end is not
        // counted as travel.
        LastMousePosition = position;
        Distance = 0;
        TryToVibrate();
    }
    if (engine::Input::GetPointerHeld()) {
        Distance += std::hypot(position.x - LastMousePosition.x, position.y - LastMousePosition.y);
        if (Distance >= Threshold) {
            // The excess is dropped: at a threshold of 135, a frame that reaches 150 starts again
            // from 0, not 15.
            Distance = 0;
            TryToVibrate();
        }
        LastMousePosition = position;
    }
}

double DrawHaptic::NextWake() const {
    return engine::Input::GetPointerHeld() ? 0.0 : c_NoWake;
}

void DrawHaptic::TryToVibrate() {
    if (PlayerData::VibrationOff()) return; // the player's setting
    CheckImage* check = m_CheckImage.Get();
    if (!check) {
        services::Vibration::Instance().VibratePop();
        return;
    }
    // With a check but no canvas there are no pixels to test, so nothing vibrates.
    DrawableImage* draw = m_Draw.Get();
    if (draw && check->HasPaintedRight(draw->LastPixelsColored()))
        services::Vibration::Instance().VibratePop();
}

void DrawHaptic::OnDestroy() {
    // The controller may outlive this component (it is destroyed on its own, or before the round starts).
    if (GameController* controller = m_Controller.Get()) controller->OnGamePreStarted.RemoveOwner(this);
}

void DrawHaptic::RemapReferences(const engine::CloneMap& map) {
    m_Draw.Remap(map);
    m_CheckImage.Remap(map);
}
