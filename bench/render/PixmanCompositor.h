#pragma once
// The reference for the render benchmark: composites a frame's flattened layers with pixman, the CPU
// compositing library behind cairo and the X server (native builds only).
#include "RenderBenchScene.h"

#include <memory>
#include <vector>

namespace bench {

class PixmanCompositor {
  public:
    PixmanCompositor(int width, int height);
    ~PixmanCompositor();
    PixmanCompositor(const PixmanCompositor&) = delete;
    PixmanCompositor& operator=(const PixmanCompositor&) = delete;

    // Blends the composites in order: SRC for opaque ones, OVER for the rest (with a solid alpha mask for
    // faded ones), scaled ones through a transform with pixman's own filter. As ours does, composites that a
    // later opaque one covers completely are left out, and with bandRows > 0 every composite touching a band
    // of rows is blended before the next band. Images are converted to pixman's premultiplied format once, up
    // front.
    void Composite(const std::vector<BenchComposite>& composites, int bandRows = 0);
    // The last frame as straight RGBA8, bottom-up (for looking at it next to ours).
    std::vector<uint8_t> StraightPixels() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> m_Impl;
};

} // namespace bench
