/*
 * Turns a pattern's name into its cover sprite and brush effect, asking engine::Resources again on
 * each call.
 */
#include "Pattern.h"

#include "engine/Resources.h"

std::shared_ptr<engine::Sprite> Pattern::Sprite() const {
    return engine::Resources::LoadSprite(SpriteName());
}

engine::GameObject* Pattern::BrushParticles() const {
    return engine::Resources::LoadParticles(BrushParticlesName());
}

const Pattern& Pattern::None() {
    static const Pattern none;
    return none;
}
