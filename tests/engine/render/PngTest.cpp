#include "engine/render/Png.h"
#include "engine/render/Raster.h"

#include <gtest/gtest.h>
#include <stb_image.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace engine;

namespace {

std::string TempPath(const std::string& name) {
    return (std::filesystem::temp_directory_path() /
            ("raster_png_" + std::to_string(::getpid()) + "_" + name))
        .string();
}

} // namespace

TEST(RasterPng, WriteFlipsToTopDownAndLoadFlipsBack) {
    // 3 x 2, bottom row first: the bottom-left pixel is red, the top-left one green.
    const std::vector<uint8_t> px = {
        255, 0,   0, 255, 1, 2,  3,  4,  5,  6,  7,  8, // y = 0 (bottom)
        0,   255, 0, 255, 9, 10, 11, 12, 13, 14, 15, 0  // y = 1 (top)
    };
    const std::string path = TempPath("flip.png");
    ASSERT_TRUE(WritePng(path, 3, 2, px.data()));

    int fw = 0, fh = 0, channels = 0;
    stbi_uc* file = stbi_load(path.c_str(), &fw, &fh, &channels, 4);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(fw, 3);
    EXPECT_EQ(fh, 2);
    EXPECT_EQ(file[1], 255) << "the file starts with the top row";
    stbi_image_free(file);

    int w = 0, h = 0;
    std::vector<uint8_t> back;
    ASSERT_TRUE(LoadPng(path, w, h, back));
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(back, px);
    std::filesystem::remove(path);
}

TEST(RasterPng, MissingOrBrokenFilesLoadAsNothing) {
    int w = 7, h = 7;
    std::vector<uint8_t> px(12, 1);
    EXPECT_FALSE(LoadPng(TempPath("missing.png"), w, h, px));
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    EXPECT_TRUE(px.empty());

    const std::string broken = TempPath("broken.png");
    FILE* f = std::fopen(broken.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("not a png", f);
    std::fclose(f);
    EXPECT_FALSE(LoadPng(broken, w, h, px));
    std::filesystem::remove(broken);

    EXPECT_FALSE(WritePng(TempPath("none.png"), 0, 4, px.data()));
    EXPECT_FALSE(WritePng("/nonexistent-dir/x.png", 1, 1, std::vector<uint8_t>(4).data()));
}

TEST(RasterPng, RasterWritesItsFlushedFrame) {
    Raster r(4, 4);
    r.Clear({0, 0, 1, 1});
    const std::string path = TempPath("frame.png");
    ASSERT_TRUE(r.WritePng(path)); // flushes the pending clear first
    int w = 0, h = 0;
    std::vector<uint8_t> px;
    ASSERT_TRUE(LoadPng(path, w, h, px));
    ASSERT_EQ(px.size(), 64u);
    EXPECT_EQ(px[2], 255);
    EXPECT_EQ(px[0], 0);
    std::filesystem::remove(path);
}
