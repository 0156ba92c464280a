#pragma once
// Compares the player's drawing with the control image, the picture the player had to memorise.
//
// A control pixel belongs to the shape when its alpha / 255 is at least 0.1 (alpha byte 26 or more). When it
// starts, the check copies the control picture and counts shape and background pixels, spread over frames;
// from then on it grades single pixels for the layers, turns the canvas's last layer into a match fraction,
// and at the end of a round reveals the graded drawing on the check layer over 2 seconds of game time.
//
// Until the preparation has finished (IsReady) both totals are 0, nothing is inside the shape and Validate
// gives 0; the canvas takes no strokes while its check is not ready, so no stroke is graded early.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Routine.h"

namespace engine {
class Image;
struct Sprite;
class Texture;
} // namespace engine
class DrawableImage;

class CheckImage : public engine::ComponentT<CheckImage> {
  public:
    static constexpr float c_ShapeAlpha = 0.1f;
    static constexpr int c_PreparationPixelsPerFrame = 100000;
    static constexpr float c_RevealDuration = 2.0f;

    // Scene data.
    engine::Ref<DrawableImage> m_DrawableImage; // the drawing to check
    engine::Ref<engine::Image> m_Control;       // shows the control picture
    engine::Ref<engine::Image> m_CheckImage;    // the check layer, transparent until the reveal

    int ImageWidth() const { return m_ImageWidth; }
    const std::vector<engine::Color32>& ControlPixelsArray() const { return m_ControlPixelsArray; }
    const std::vector<engine::Color32>& CheckPixelsArray() const { return m_CheckPixelsArray; }
    // Shape and background pixel counts; 0 until the preparation has finished.
    int TotalImagePixels() const { return m_TotalImagePixels; }
    int TotalTransparentPixels() const { return m_TotalTransparentPixels; }
    bool IsReady() const { return m_IsReady; }

    // The live pixel array of the canvas's last layer; empty when there is no canvas or layer.
    const std::vector<engine::Color32>& DrawPixelsArray() const;

    // Whether the pixel lies inside the control shape (the drawing is not looked at).
    bool HasPaintedRight(int array_pos) const;
    // HasPaintedRight for the many pixels of one marking: the live drawing's length is read once (a marking
    // cannot change it), then each pixel costs a lookup.
    size_t GradingLimit() const;
    bool IsRightBelow(int array_pos, size_t gradingLimit) const {
        return array_pos >= 0 && size_t(array_pos) < gradingLimit && InShape(array_pos);
    }
    // Whether more than 30 % of the listed pixels that lie inside the shape are painted on the last layer.
    bool HasPaintedRight(const std::vector<int>& pixelsIndex) const;

    // The match fraction from 0 to 1 of the last layer, handed to finishCallback (may be empty). With
    // paintCheckLayer the check layer is revealed first and the callback comes after it.
    void Validate(std::function<void(float)> finishCallback, bool paintCheckLayer);
    // The reveal, started by Validate: shows the painted pixels in painting order over c_RevealDuration, then
    // calls finishCallback (may be empty). With nothing painted it calls back at once.
    engine::Routine PaintCheckLayer(std::function<void()> finishCallback);

    void Start() override;

    static bool IsShapePixel(engine::Color32 pixel) { return pixel.a / 255.0f >= c_ShapeAlpha; }
    // Whether a picture can be checked against: it has pixels and at least one of them is shape. A round
    // without such a control picture could never score, so the round controller refuses it.
    static bool CanCheckAgainst(const engine::Sprite* picture);

  private:
    engine::Routine Prepare();
    // Read from a bit per control pixel, made during the preparation: the layers grade every painted pixel.
    bool InShape(int index) const { return (m_ShapeMask[size_t(index) >> 6] >> (index & 63)) & 1u; }
    std::shared_ptr<engine::Texture> CheckTexture() const;
    // Writes CheckPixelsArray into the check texture and uploads it; when the texture still holds the
    // previous upload only the pixels order[from..to] are written (they are all that changed).
    void UploadCheckLayer(const std::shared_ptr<engine::Texture>& target, const std::vector<int>& order,
                          int from, int to);

    int m_ImageWidth = 0;
    std::vector<engine::Color32> m_ControlPixelsArray;
    std::vector<uint64_t> m_ShapeMask;
    std::vector<engine::Color32> m_CheckPixelsArray;
    int m_TotalImagePixels = 0;
    int m_TotalTransparentPixels = 0;
    bool m_IsReady = false;

    std::weak_ptr<const engine::Texture> m_UploadedTexture;
    uint64_t m_UploadedRevision = 0;
};
