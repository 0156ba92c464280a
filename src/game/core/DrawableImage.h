#pragma once
// The canvas the player paints on with one finger: a component on the UI image element that covers the
// picture.
//
// Each frame it turns the primary pointer into square brush stamps on one of its layers (ImageToDraw). A
// press picks the lowest layer that is still unpainted under the finger; a higher layer only takes paint
// where every lower layer is painted already, so each layer is a further coat. Every painted pixel is graded
// by the check as it is painted, and every brush application is announced with OnScratch.
//
// On and off: the round controller switches the canvas with SetCanvasEnabled. While it is off its frame step
// does nothing at all (no press, no brush, no release handling), as if the component were disabled; the
// component itself stays enabled so that it starts normally. It is on from creation, so a scene without a
// round controller paints at once.
// Not ready: while m_CheckImage is set and has not finished preparing its control pixels, the canvas also
// takes no input, so no stroke can be painted before it can be graded.
//
// Pixel layout: rows bottom-up, pixel (x, y) at x + y * width. Pointer positions are screen pixels, origin at
// the bottom-left corner, y up.
#include <cstdint>
#include <vector>

#include "core/ImageToDraw.h"
#include "engine/Event.h"
#include "engine/Math.h"
#include "engine/Object.h"

class CheckImage;

class DrawableImage : public engine::ComponentT<DrawableImage> {
  public:
    // A brush takes a pointer position in screen pixels.
    using Brush_Function = void (DrawableImage::*)(engine::Vec2 position);

    static constexpr float c_PositionEpsilon = 0.00001f;
    static constexpr float c_MinSegmentStep = 0.025f; // at most 41 stamps per segment

    // Scene data.
    engine::Event<> OnScratch;         // after every brush application
    engine::Event<int> OnLayerChanged; // a press picked this layer
    engine::Event<> OnFirstScratch;    // once, after the first brush application; listeners set in the scene
    int Pen_Default_Width = 12;        // brush half-width at size factor 1
    bool Reset_Canvas_On_Play = true;  // clear every layer's texture when the canvas is created
    engine::Color Reset_Colour{0, 0, 0, 0};
    engine::Ref<CheckImage> m_CheckImage;    // may be empty: layers then paint white and grade nothing
    std::vector<ImageToDraw> m_ImagesToDraw; // index 0 is the main layer; one per pattern of the level

    // Switching by the round controller (see the top of this file).
    void SetCanvasEnabled(bool enabled) { m_CanvasEnabled = enabled; }
    bool IsCanvasEnabled() const { return m_CanvasEnabled; }

    // Queries.
    int Pen_Width() const { return m_PenWidth; }
    float pen_width_multiplier() const { return m_PenWidthMultiplier; }
    Brush_Function current_brush() const { return m_CurrentBrush; }
    const std::vector<int>& LastPixelsColored() const { return m_LastPixelsColored; }
    int ImageToDrawIndex() const { return m_ImageToDrawIndex; }
    bool FirstScratch() const { return m_FirstScratch; }
    engine::Vec3 lastMousePosition() const { return m_LastMousePosition; }
    // Pixel coordinates where the previous brush application of the drag ended; (0, 0) when there is none.
    engine::Vec2 previous_drag_position() const { return m_PreviousDragPosition; }
    void SetPreviousDragPosition(engine::Vec2 position) { m_PreviousDragPosition = position; }
    const std::vector<engine::Color>& clean_colours_array() const { return m_CleanColoursArray; }

    // Layers; each is empty (nullptr) when the list has no such entry.
    ImageToDraw* CurrentDrawingImage();
    const ImageToDraw* CurrentDrawingImage() const;
    ImageToDraw* MainImageToDraw();
    const ImageToDraw* MainImageToDraw() const;
    ImageToDraw* LastImageToDraw();
    const ImageToDraw* LastImageToDraw() const;
    // The live pixel arrays of every layer, in layer order (views, not copies).
    std::vector<const std::vector<engine::Color32>*> AllLayersDrawn() const;
    // Pixels painted on all layers together.
    int PixelsPainted() const;

    // Pixel coordinates of a pointer position on the current layer, unclamped. The canvas takes its element
    // to start at the left and bottom screen edges, with the picture fitted to the element's width and
    // centred vertically.
    virtual engine::Vec2 WorldToPixelCoordinates(engine::Vec2 position);
    // x + y * the layer picture's width; no range check (-1 when it does not fit an int).
    static int PixelToArrayIndex(int x, int y, ImageToDraw& layer);

    // Brushes.
    void PenBrush(engine::Vec2 position);
    void SetPenBrush() { m_CurrentBrush = &DrawableImage::PenBrush; }
    // Stamps along the segment from start to end (pixel coordinates), at most 41 stamps.
    void ColourBetween(engine::Vec2 start_point, engine::Vec2 end_point, int width);
    // One stamp of (2 * pen_thickness + 1)^2 pixels centred on center (pixel coordinates).
    void MarkPixelsToColour(engine::Vec2 center_pixel, int pen_thickness);
    // The current layer uploads its working copy when it changed.
    void ApplyMarkedPixelChanges();

    // Scene controls.
    void ResetCanvas();
    void SetBrushSizeMultiplier(float multiplier);
    void ChangeColorAlpha(float alpha);

    void Awake() override;
    void Start() override;
    void Update() override;
    // Painting follows the pointer alone: with it up, and the drag forgotten, frames change nothing.
    double NextWake() const override;

  protected:
    // The UI canvas scale (screen pixels per UI unit) of the element, per axis.
    engine::Vec2 CanvasScale() const;
    // The width and height in pixels of the current layer's texture; (0, 0) without one.
    engine::Vec2 CurrentTextureSize();

  private:
    struct StampCentre {
        int64_t x = 0, y = 0;
    };
    bool AcceptsInput() const;
    // One stamp; with previous, the pixels inside the previous stamp of the same segment are passed over.
    void Stamp(StampCentre centre, int pen_thickness, const StampCentre* previous);

    bool m_CanvasEnabled = true;
    int m_PenWidth = 12;
    float m_PenWidthMultiplier = 1.0f;
    Brush_Function m_CurrentBrush = &DrawableImage::PenBrush;
    engine::Vec3 m_LastMousePosition{-1, -1, 0};
    engine::Vec2 m_PreviousDragPosition{0, 0};
    std::vector<engine::Color> m_CleanColoursArray;
    std::vector<int> m_LastPixelsColored;
    int m_ImageToDrawIndex = 0;
    bool m_FirstScratch = true;
};
