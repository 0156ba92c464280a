#pragma once
// The material effects the game's scenes use, registered with the renderer before anything is drawn.

struct GameEffects {
    // Covers: the hidden pattern tiled over each piece, shifted per piece ("_Offset").
    static constexpr const char* c_TiledCover = "tiled_cover";
    // Drawing layers: the painted area as marker ink in the layer's paint colour, with round, soft edges.
    static constexpr const char* c_DrawingLayer = "drawing_layer";
    static constexpr const char* c_PaintColorProperty = "_PaintColor";
    // Covers on the end screen: the uncovering dissolve, 0 covered, 1 gone (the content's name for it).
    static constexpr const char* c_UncoverProperty = "Vector1_A0593EB0";
    // The check layer: the graded drawing with the same edges, right and wrong in the game's palette
    // instead of the pure blue and red its pixels hold.
    static constexpr const char* c_GradedReveal = "graded_reveal";

    // Registers the effects above; calling it again changes nothing.
    static void Register();
};
