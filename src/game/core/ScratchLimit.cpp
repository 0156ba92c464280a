/*
 * Turns the piece's limit into a pixel count once the check knows the size of the shape, then
 * measures the paint on the canvas against it. Start launches StartUp, which waits frame by frame
 * for that size and only then subscribes UpdateScratchLimit to the canvas; OnDestroy takes the
 * handler off again. Without a limit StartUp leaves the canvas unsubscribed.
 */
#include "core/ScratchLimit.h"

#include <climits>
#include <cmath>

#include "core/CheckImage.h"
#include "core/DrawableImage.h"
#include "core/GameController.h"
#include "data/PieceData.h"
#include "engine/Format.h"
#include "engine/Log.h"
#include "engine/ui/Image.h"

namespace {
// The ink a piece allows, in pixels. A limit no canvas could reach (3e38) stays an int, and no number at
// all (NaN) is no limit.
int ScratchPixelsFor(float limit, int totalPixels) {
    // A limit of 1.5 on 1000 shape pixels gives 1500. The bounds are tested before the cast
    // because converting a float outside the range of int is undefined in C++.
    const float pixels = limit * float(totalPixels);
    if (std::isnan(pixels)) return 0;
    if (pixels >= 2147483648.0f) return INT_MAX;
    if (pixels <= -2147483648.0f) return INT_MIN;
    return int(pixels);
}
} // namespace

int ScratchLimit::TotalImagePixels() const {
    const CheckImage* check = m_CheckImage.Get();
    return check ? check->TotalImagePixels() : 0;
}

void ScratchLimit::Start() {
    StartRoutine(StartUp());
}

void ScratchLimit::OnDestroy() {
    if (DrawableImage* canvas = m_DrawableImage.Get())
        canvas->OnScratch.Remove(this, &ScratchLimit::UpdateScratchLimit);
}

engine::Routine ScratchLimit::StartUp() {
    const GameController* controller = GameController::Instance();
    const PieceData* piece = controller ? controller->PieceData() : nullptr;
    const float limit = piece ? piece->ScratchLimit() : 0.0f;
    if (engine::GameObject* display = m_ScratchUI.Get()) display->SetActive(limit > 0.0f);

    while (TotalImagePixels() == 0)
        co_await engine::WaitForFrame();

    m_MaximumScratchPixels = ScratchPixelsFor(limit, TotalImagePixels());
    engine::Log::Info(engine::Format("Total Image Pixels: {0} | Total Scratch Pixels: {1}",
                                     TotalImagePixels(), m_MaximumScratchPixels));
    if (m_MaximumScratchPixels >= 1)
        if (DrawableImage* canvas = m_DrawableImage.Get())
            canvas->OnScratch.Add(this, &ScratchLimit::UpdateScratchLimit);
}

void ScratchLimit::UpdateScratchLimit() {
    const DrawableImage* canvas = m_DrawableImage.Get();
    if (!canvas || m_MaximumScratchPixels < 1) return;
    // With 200 pixels allowed, 150 painted leave the bar at 0.25, and 200 empty it and end the
    // round. The clamp holds it at 0 when a stroke overshoots.
    const int painted = canvas->PixelsPainted();
    if (engine::Image* bar = m_ScratchFill.Get())
        bar->SetFillAmount(engine::Clamp01(1.0f - float(painted) / float(m_MaximumScratchPixels)));
    if (painted >= m_MaximumScratchPixels)
        if (GameController* controller = GameController::Instance()) controller->EndGame();
}
