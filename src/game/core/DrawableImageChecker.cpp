/*
 * Recounts a canvas's paint after each brush application and raises its own event the first time
 * the set share is reached.
 */
#include "core/DrawableImageChecker.h"

#include "core/DrawableImage.h"

void DrawableImageChecker::Start() {
    if (DrawableImage* canvas = m_DrawableImageToCheck.Get())
        canvas->OnScratch.Add(this, &DrawableImageChecker::HandleScratch);
}

void DrawableImageChecker::OnDestroy() {
    if (DrawableImage* canvas = m_DrawableImageToCheck.Get())
        canvas->OnScratch.Remove(this, &DrawableImageChecker::HandleScratch);
}

void DrawableImageChecker::HandleScratch() {
    // Once the event has been raised, later strokes skip the counting.
    if (m_FiredOnPaintedEnough) return;
    const DrawableImage* canvas = m_DrawableImageToCheck.Get();
    const ImageToDraw* main = canvas ? canvas->MainImageToDraw() : nullptr;
    if (!main) return;
    // Example: 300 and 200 painted pixels on two layers over a main layer of 1000 give 0.5.
    const float ratio = float(canvas->PixelsPainted()) / float(main->TotalPixels());
    if (ratio >= m_PaintedPixelsPercentage) {
        OnPaintedEnough.Invoke();
        m_FiredOnPaintedEnough = true;
    }
}
