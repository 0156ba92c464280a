#include "engine/render/Png.h"
#include "engine/render/Raster.h"

#include <gtest/gtest.h>
#include <stb_image.h>
#include <stb_image_write.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace engine;

// stb_image_write's deflate, compiled into the engine though its header does not declare it.
extern "C" unsigned char* stbi_zlib_compress(unsigned char* data, int data_len, int* out_len, int quality);

namespace {

std::string TempPath(const std::string& name) {
    return (std::filesystem::temp_directory_path() /
            ("raster_png_" + std::to_string(::getpid()) + "_" + name))
        .string();
}

// Hand-made PNG files, chunk by chunk, so that each can lie about what it holds.
class PngBytes {
  public:
    PngBytes() { m_Bytes = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'}; }
    // A chunk whose length field says claimed (by default the body's real length).
    PngBytes& Chunk(const char* type, const std::vector<uint8_t>& body, int64_t claimed = -1) {
        const uint32_t length = claimed < 0 ? uint32_t(body.size()) : uint32_t(claimed);
        Put32(length);
        const size_t typeAt = m_Bytes.size();
        m_Bytes.insert(m_Bytes.end(), type, type + 4);
        m_Bytes.insert(m_Bytes.end(), body.begin(), body.end());
        Put32(Crc(m_Bytes.data() + typeAt, 4 + body.size()));
        return *this;
    }
    PngBytes& Header(uint32_t w, uint32_t h, uint8_t colourType = 6) {
        std::vector<uint8_t> body;
        for (uint32_t v : {w, h})
            for (int shift = 24; shift >= 0; shift -= 8)
                body.push_back(uint8_t(v >> shift));
        body.insert(body.end(), {8, colourType, 0, 0, 0});
        return Chunk("IHDR", body);
    }
    // Image data: the zlib stream of raw (rows with their filter bytes).
    PngBytes& Data(const std::vector<uint8_t>& raw) {
        int length = 0;
        unsigned char* z = stbi_zlib_compress(const_cast<uint8_t*>(raw.data()), int(raw.size()), &length, 8);
        std::vector<uint8_t> body(z, z + length);
        std::free(z);
        return Chunk("IDAT", body);
    }
    PngBytes& End() { return Chunk("IEND", {}); }
    std::vector<uint8_t> bytes() const { return m_Bytes; }
    size_t size() const { return m_Bytes.size(); }

  private:
    void Put32(uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            m_Bytes.push_back(uint8_t(v >> shift));
    }
    static uint32_t Crc(const uint8_t* p, size_t n) {
        uint32_t c = 0xffffffffu;
        for (size_t i = 0; i < n; ++i) {
            c ^= p[i];
            for (int k = 0; k < 8; ++k)
                c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));
        }
        return c ^ 0xffffffffu;
    }
    std::vector<uint8_t> m_Bytes;
};

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// One 2 x 1 RGBA image: a filter byte, then the row.
const std::vector<uint8_t> c_TwoPixels = {0, 10, 20, 30, 255, 40, 50, 60, 128};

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

TEST(RasterPng, HandMadeFileDecodes) {
    // The builder the hostile cases below start from makes a file the loader takes.
    const auto bytes = PngBytes().Header(2, 1).Data(c_TwoPixels).End().bytes();
    int w = 0, h = 0;
    std::vector<uint8_t> px;
    std::string why;
    ASSERT_TRUE(DecodePng(bytes.data(), bytes.size(), w, h, px, &why)) << why;
    EXPECT_EQ(w, 2);
    EXPECT_EQ(h, 1);
    EXPECT_EQ(px, (std::vector<uint8_t>{10, 20, 30, 255, 40, 50, 60, 128}));
}

TEST(RasterPng, HostileFilesAreRefusedBeforeDecodingWithTheReason) {
    // A 101-byte file whose image data claims 1.17 GB: refused by its length, nothing of that size allocated.
    PngBytes huge;
    huge.Header(1, 1).Chunk("IDAT", std::vector<uint8_t>(44, 0), 1170000000).End();
    ASSERT_EQ(huge.size(), 101u);
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* reason;
    } cases[] = {
        {"IDAT length beyond the file", huge.bytes(),
         "chunk IDAT claims 1170000000 bytes, but only 56 follow in the file"},
        {"8000 x 8000", PngBytes().Header(8000, 8000).Data(c_TwoPixels).End().bytes(),
         "the image is 8000 x 8000 pixels; each side must be 1 to 4096"},
        {"wide and flat", PngBytes().Header(4097, 1).End().bytes(),
         "the image is 4097 x 1 pixels; each side must be 1 to 4096"},
        {"zero width", PngBytes().Header(0, 5).End().bytes(),
         "the image is 0 x 5 pixels; each side must be 1 to 4096"},
        {"length above the format's limit", PngBytes().Header(1, 1).Chunk("IDAT", {}, 0x80000000u).bytes(),
         "chunk IDAT claims 2147483648 bytes, more than a PNG chunk holds"},
        {"cut inside a chunk header",
         [] {
             auto b = PngBytes().Header(1, 1).bytes();
             b.insert(b.end(), {0, 0, 0});
             return b;
         }(),
         "the file ends inside a chunk header at byte 33"},
        {"data before the header", PngBytes().Data(c_TwoPixels).Header(2, 1).End().bytes(),
         "the first chunk is not a PNG header (IHDR)"},
        {"unknown colour type", PngBytes().Header(2, 1, 5).End().bytes(), "unknown PNG colour type 5"},
        {"signature only", PngBytes().bytes(), "the file has no PNG header (IHDR)"},
        {"text",
         {'C', 'a', 't', 'a', 'l', 'o', 'g', 'u', 'e', ' ', 'O', 'K'},
         "not a PNG file (no PNG signature)"},
        {"empty", {}, "not a PNG file (no PNG signature)"},
    };
    for (const auto& c : cases) {
        int w = 7, h = 7;
        std::vector<uint8_t> px(4, 1);
        std::string why;
        EXPECT_FALSE(DecodePng(c.bytes.data(), c.bytes.size(), w, h, px, &why)) << c.name;
        EXPECT_EQ(why, c.reason) << c.name;
        EXPECT_EQ(w, 0) << c.name;
        EXPECT_TRUE(px.empty()) << c.name;
    }
}

TEST(RasterPng, DataThatInflatesFarBeyondTheImageFailsInsteadOfGrowing) {
    // A 1 x 1 image whose 8 MB of zeros pack into some ten kilobytes: the decoder may only take what one
    // pixel needs, so it stops early instead of inflating the lot (and a larger bomb the same way).
    const auto bomb = PngBytes().Header(1, 1).Data(std::vector<uint8_t>(size_t(8) << 20, 0)).End().bytes();
    ASSERT_LT(bomb.size(), size_t(128) << 10);
    int w = 0, h = 0;
    std::vector<uint8_t> px;
    std::string why;
    EXPECT_FALSE(DecodePng(bomb.data(), bomb.size(), w, h, px, &why));
    EXPECT_EQ(why, "cannot be decoded (outofmem)");

    // A file that ends in the middle of its image data is not an image either.
    auto cut = PngBytes().Header(2, 1).Data(c_TwoPixels).bytes();
    cut.resize(cut.size() - 8);
    EXPECT_FALSE(DecodePng(cut.data(), cut.size(), w, h, px, &why));
    EXPECT_EQ(why.rfind("chunk IDAT claims", 0), 0u) << why;
}

TEST(RasterPng, OnlyRegularFilesAreRead) {
    const std::string fifo = TempPath("fifo.png");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    int w = 0, h = 0;
    std::vector<uint8_t> px;
    std::string why;
    EXPECT_FALSE(LoadPng(fifo, w, h, px, &why)); // would block for ever if opened
    EXPECT_EQ(why, "not a regular file");
    std::filesystem::remove(fifo);
    EXPECT_FALSE(LoadPng(TempPath("missing.png"), w, h, px, &why));
    EXPECT_EQ(why, "not found");

    const std::string file = TempPath("hostile.png");
    PngBytes huge;
    WriteBytes(file, huge.Header(1, 1).Chunk("IDAT", {1, 2, 3}, 1170000000).End().bytes());
    EXPECT_FALSE(LoadPng(file, w, h, px, &why));
    EXPECT_EQ(why, "chunk IDAT claims 1170000000 bytes, but only 15 follow in the file");
    std::filesystem::remove(file);
}
