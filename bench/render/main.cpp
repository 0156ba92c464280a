// Render benchmark: times our renderer on representative frames against pixman and a memcpy of the frame.
//   bench_render [--frames N] [--band ROWS] [--sweep] [--elements] [--sse2] [--png DIR] [--assets DIR]
// Without pixman (a web build) it times our renderer and the memcpy only.
#include "RenderBenchScene.h"
#if MEMODRAW_BENCH_HAS_PIXMAN
#include "PixmanCompositor.h"
#endif

#include "engine/render/Png.h"
#include "engine/render/SpanBlend.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace bench;

namespace {

// Scenes, rasters, compositors, the memcpy buffers and the PNGs all take their size from these two
// constants. At four bytes a pixel one frame is 1080 * 1920 * 4 = 8,294,400 bytes, printed below
// as 8.3 MB.
constexpr int c_Width = 1080;
constexpr int c_Height = 1920;

// Draw only records the frame, so Flush has to stay inside the timed call for the pixel work to be
// counted. The band height stays set on the caller's raster afterwards.
double TimeOurs(const RenderBenchScene& scene, engine::Raster& r, int band, int frames) {
    r.SetBandHeight(band);
    return MedianMs(
        [&](int frame) {
            scene.Draw(r, frame);
            r.Flush();
        },
        frames, 3);
}

double TimeMemcpy(int frames) {
    const size_t bytes = size_t(c_Width) * c_Height * 4;
    // Filling both buffers touches their memory before the timing starts.
    std::vector<uint8_t> a(bytes, 1), b(bytes, 2);
    double sink = 0;
    const double ms = MedianMs(
        [&](int i) {
            // The direction alternates: an even i copies a into b, an odd i copies b into a.
            std::memcpy(i % 2 ? a.data() : b.data(), i % 2 ? b.data() : a.data(), bytes);
            // Reading a byte after each copy gives the result a use, so the compiler has less room
            // to drop the copying.
            sink += a[size_t(i) % bytes];
        },
        frames, 3);
    // The sum of unsigned bytes cannot be negative, so this returns ms; the test is there to make
    // sink count as used.
    return sink < 0 ? 0 : ms;
}

} // namespace

int main(int argc, char** argv) {
    int frames = 40;
    int band = engine::Raster::c_DefaultBandHeight;
    bool sweep = false;
    bool elements = false;
    std::string pngDir;
    std::string assetsDir = "assets";
    // An option that takes a value matches only when another argument follows it. A trailing
    // "--frames" therefore falls through to the usage text and exit code 2, as an unknown option
    // does.
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--frames" && i + 1 < argc) {
            // atoi gives 0 for text that is not a number, so "--frames x" runs one frame.
            frames = std::max(1, std::atoi(argv[++i]));
        } else if (a == "--band" && i + 1 < argc) {
            // A band height of 0 means the whole frame in one go, which is also what negative or
            // non-numeric values become.
            band = std::max(0, std::atoi(argv[++i]));
        } else if (a == "--sse2") {
            engine::SpanBlend::SetWideVectors(false); // as a build without AVX2 (the web) would blend
        } else if (a == "--elements") {
            elements = true;
        } else if (a == "--sweep") {
            sweep = true;
        } else if (a == "--assets" && i + 1 < argc) {
            assetsDir = argv[++i];
        } else if (a == "--png" && i + 1 < argc) {
            pngDir = argv[++i];
        } else {
            std::fprintf(stderr,
                         "usage: %s [--frames N] [--band ROWS] [--sweep] [--elements] [--sse2] [--png DIR] "
                         "[--assets DIR]\n",
                         argv[0]);
            return 2;
        }
    }

    const double memcpyMs = TimeMemcpy(frames * 2);
    std::printf("render benchmark %dx%d, median of %d frames, %s kernels\n", c_Width, c_Height, frames,
                engine::SpanBlend::WideVectors() ? "AVX2" : "SSE2 or plain");
    std::printf("memcpy of one frame (%.1f MB): %.3f ms\n", c_Width * c_Height * 4 / 1e6, memcpyMs);

    // The frame the game ships first: its content is half resolution, magnified x2 on screen.
    for (auto kind : {RenderBenchScene::Kind::GameHalfResolution, RenderBenchScene::Kind::Menu,
                      RenderBenchScene::Kind::Game}) {
        const RenderBenchScene scene(kind, c_Width, c_Height, assetsDir);
        engine::Raster r(c_Width, c_Height);
        const double layers = scene.FullScreenLayers(0);
        // Makes a contender for one band height. The height is captured by value because the
        // parameter is gone when the contender runs, while r and scene are shared by reference and
        // must outlive it. Each run sets the height again, since the contenders take turns on the
        // same raster.
        const auto ours = [&](int bandHeight) {
            return [&r, &scene, bandHeight](int frame) {
                r.SetBandHeight(bandHeight);
                scene.Draw(r, frame);
                r.Flush();
            };
        };
        // The order of this list fixes the indices read from ms below: 0 and 1 are ours in bands
        // and whole, 2 and 3 are pixman in bands and whole.
        std::vector<std::function<void(int)>> contenders = {ours(band), ours(0)};
#if MEMODRAW_BENCH_HAS_PIXMAN
        PixmanCompositor pixman(c_Width, c_Height);
        PixmanCompositor pixmanWhole(c_Width, c_Height);
        contenders.push_back([&](int frame) { pixman.Composite(scene.Composites(frame), band); });
        contenders.push_back([&](int frame) { pixmanWhole.Composite(scene.Composites(frame), 0); });
#endif
        const std::vector<double> ms = MedianMsEach(contenders, frames, 3);
        const double tiled = ms[0], whole = ms[1];
        // The time to copy as many pixels as the elements touch: with a memcpy of 1 ms and 2.5
        // layers the floor is 2.5 ms. The layer count is that of frame 0.
        const double floorMs = memcpyMs * layers;
        std::printf("\n%s: %zu composites, %.2f full-screen layers%s\n", scene.Name(),
                    scene.Composites(0).size(), layers,
                    kind != RenderBenchScene::Kind::GameHalfResolution ? ""
                    : scene.ShippedImages() ? ", the game's background, picture and cover pattern"
                                            : ", synthetic images (the game's were not found: --assets DIR)");
        std::printf("  ours, bands of %d rows   %7.3f ms\n", band, tiled);
        std::printf("  ours, whole frame        %7.3f ms\n", whole);
        if (sweep) {
            // These runs are timed one after another, not in turn like the contenders, and leave
            // the raster at a band height of 256.
            for (int b : {8, 16, 24, 32, 48, 64, 96, 128, 256}) {
                std::printf("    band %3d rows          %7.3f ms\n", b, TimeOurs(scene, r, b, frames));
            }
        }
        std::printf("  memcpy x layers (floor)  %7.3f ms\n", floorMs);
#if MEMODRAW_BENCH_HAS_PIXMAN
        const double pixmanMs = ms[2], pixmanWholeMs = ms[3];
        std::printf("  pixman, bands of %d rows %7.3f ms\n", band, pixmanMs);
        std::printf("  pixman, whole frame      %7.3f ms\n", pixmanWholeMs);
        // Below 1 means ours is faster: 6 ms against 8 ms prints 0.750. The last figure compares
        // the quicker mode of each side, even if one wins in bands and the other with whole
        // frames.
        std::printf("  ours / pixman            %7.3f (whole frames %.3f, best / best %.3f)\n",
                    tiled / pixmanMs, whole / pixmanWholeMs,
                    std::min(tiled, whole) / std::min(pixmanMs, pixmanWholeMs));
#endif
        std::printf("  ours / floor             %7.3f (whole frame %.3f)\n", tiled / floorMs,
                    whole / floorMs);

        if (elements) {
            // Each element alone, over the frame as it was left, to see where the time goes.
            for (size_t i = 0; i < scene.ElementCount(); ++i) {
                // No band height is set here, so the raster keeps the one from the timing before,
                // 256 after a sweep.
                const double one = MedianMs(
                    [&](int frame) {
                        scene.DrawOne(r, frame, i);
                        r.Flush();
                    },
                    frames, 2);
                std::printf("    %-40s ours %7.3f ms", scene.Describe(i).c_str(), one);
#if MEMODRAW_BENCH_HAS_PIXMAN
                const double ref = MedianMs(
                    [&](int frame) {
                        const auto all = scene.Composites(frame);
                        // Relies on Composites giving one entry per element in the order DrawOne
                        // counts them; skipping or merging an entry there would pair different
                        // elements in the ratio. The whole list is built within the timed call.
                        pixman.Composite({all[i]});
                    },
                    frames, 2);
                std::printf("  pixman %7.3f ms  ratio %5.2f", ref, one / ref);
#endif
                std::printf("\n");
            }
        }

        // Both draw the same frame: compare the last one (frame 0 again, so the positions agree).
        r.SetBandHeight(band);
        // Redrawn in full because the timings above leave other frames or single elements in the
        // raster. Flush must come before Pixels is read.
        scene.Draw(r, 0);
        r.Flush();
#if MEMODRAW_BENCH_HAS_PIXMAN
        pixman.Composite(scene.Composites(0), band);
        // Converted to straight alpha to match our raster's pixels, as the loop compares the two
        // buffers byte by byte at the same index.
        const std::vector<uint8_t> ref = pixman.StraightPixels();
        int maxDiff = 0;
        size_t off = 0;
        for (size_t i = 0; i < ref.size(); ++i) {
            const int d = std::abs(int(ref[i]) - int(r.Pixels()[i]));
            maxDiff = std::max(maxDiff, d);
            // Adds 1 for a difference of 4 or more; 3 still passes as rounding.
            off += d > 3;
        }
        // The percentage is of channels, not pixels: 8,294 of the 8,294,400 would print as 0.100%.
        std::printf(
            "  same frame as pixman: largest channel difference %d, %.3f%% of channels off by more than 3\n",
            maxDiff, 100.0 * double(off) / double(ref.size()));
        if (!pngDir.empty()) {
            engine::WritePng(pngDir + "/" +
                                 (kind == RenderBenchScene::Kind::Game   ? "game"
                                  : kind == RenderBenchScene::Kind::Menu ? "menu"
                                                                         : "game_half") +
                                 "_pixman.png",
                             c_Width, c_Height, ref.data());
        }
#endif
        // Holds frame 0 as redrawn above, so it can be laid beside the pixman image of the same
        // scene. Each kind has its own file name, which keeps the three passes from overwriting
        // one another.
        if (!pngDir.empty()) {
            engine::WritePng(pngDir + "/" +
                                 (kind == RenderBenchScene::Kind::Game   ? "game"
                                  : kind == RenderBenchScene::Kind::Menu ? "menu"
                                                                         : "game_half") +
                                 "_ours.png",
                             c_Width, c_Height, r.Pixels());
        }
    }
    // The comparison is only printed; a large difference does not change the exit code.
    return 0;
}
