#include "GameEffects.h"

#include "engine/render/UiRenderer.h"

void GameEffects::Register() {
    engine::UiRenderer::RegisterEffect(c_TiledCover, {engine::EffectKind::Tiled, {}});
    engine::UiRenderer::RegisterEffect(c_DrawingLayer, {engine::EffectKind::OneColour, c_PaintColorProperty});
    engine::UiRenderer::SetUncoverProperty(c_UncoverProperty);
}
