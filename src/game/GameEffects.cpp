#include "GameEffects.h"

#include "engine/render/UiRenderer.h"

namespace {

// How ink sits on the picture: corners rounded over three texels (about six pixels on a phone), a darker rim
// where a marker's ink pools, and a faint blotchiness so that a large area does not look printed.
engine::SmoothMaskStyle InkStyle() {
    engine::SmoothMaskStyle style;
    style.radius = 3;
    style.rim = 0.22f;
    style.grain = 0.07f;
    return style;
}

} // namespace

void GameEffects::Register() {
    engine::UiRenderer::RegisterEffect(c_TiledCover, {engine::EffectKind::Tiled, {}, {}});
    engine::UiRenderer::RegisterEffect(c_DrawingLayer,
                                       {engine::EffectKind::SmoothMask, c_PaintColorProperty, InkStyle()});
    engine::SmoothMaskStyle reveal = InkStyle();
    reveal.mixChannels = true;
    reveal.channels[0] = {0.98f, 0.45f, 0.40f, 1}; // wrong (red pixels): coral
    reveal.channels[1] = {0, 0, 0, 1};             // no grade paints green
    reveal.channels[2] = {0.22f, 0.56f, 0.98f, 1}; // right (blue pixels): a friendly blue
    engine::UiRenderer::RegisterEffect(c_GradedReveal, {engine::EffectKind::SmoothMask, {}, reveal});
    engine::UiRenderer::SetUncoverProperty(c_UncoverProperty);
}
