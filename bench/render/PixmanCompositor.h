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

    // Blends the composites in order: src_8888_8888 for opaque ones, over_8888_n_8888 for faded ones,
    // over_8888_8888 for the rest. Images are converted to pixman's premultiplied format once, up front.
    void Composite(const std::vector<BenchComposite>& composites);
    // The last frame as straight RGBA8, bottom-up (for looking at it next to ours).
    std::vector<uint8_t> StraightPixels() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> m_Impl;
};

} // namespace bench
