// The installed renderer is what the headless front end's screenshots show.
#include "engine/render/UiRendererFixture.h"

#include <filesystem>
#include <fstream>

#include "engine/platform/Platform.h"
#include "engine/render/Png.h"

using namespace uirender_test;

namespace {

// Installing the renderer sets a draw hook that belongs to the platform layer, not to this object,
// so it outlives a test unless it is taken out again. The world is 8 x 4 pixels, the size that the
// expected pixels below are worked out for.
class UiRenderHeadless : public UiRenderFixture {
  public:
    void SetUp() override {
        BootWorld(8, 4);
        // The test's name is part of the path because TearDown removes the whole directory: tests
        // sharing one would delete each other's files.
        m_Dir = std::filesystem::temp_directory_path() /
                ("uirender_headless_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                 "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_Dir);
    }
    void TearDown() override {
        // Cleared first, so that the hook set by Install does not stay behind for the next test.
        platform::SetDrawFrame(nullptr);
        std::filesystem::remove_all(m_Dir);
        UiRenderFixture::TearDown();
    }

    // The PNG at path, bottom row first; empty when it cannot be read.
    static std::vector<uint8_t> ReadBack(const std::string& path, int& w, int& h) {
        std::vector<uint8_t> px;
        // The result of LoadPng is not looked at here. The caller has to assert w and h before it
        // reads a pixel.
        w = h = 0;
        LoadPng(path, w, h, px);
        return px;
    }
    static Rgba Pixel(const std::vector<uint8_t>& px, int w, int x, int y) {
        // Four bytes a pixel in rows of w pixels: with w = 8, the pixel 4,3 starts at byte (3 * 8
        // + 4) * 4 = 112. The range is not checked.
        const uint8_t* p = px.data() + (size_t(y) * size_t(w) + size_t(x)) * 4;
        return {p[0], p[1], p[2], p[3]};
    }

    std::filesystem::path m_Dir;
};

} // namespace

TEST_F(UiRenderHeadless, ScreenshotsOfTheHeadlessRunnerShowTheScene) {
    // Red fills columns 0 to 3 over the full height, blue columns 4 to 7 in rows 2 and 3. The
    // lower right quarter is left to the background.
    ImageBox("left", 0, 0, 4, 4, c_Red);
    ImageBox("top right", 4, 2, 4, 2, c_Blue);
    UiRenderer::Install();

    const std::string scripted = (m_Dir / "scripted.png").string();
    const std::string script = (m_Dir / "play.jsonl").string();
    // The stream is a temporary, destroyed at the end of this statement, which closes the file
    // before RunHeadless reads it.
    std::ofstream(script) << "{\"frames\": 2}\n{\"screenshot\": \"" << scripted << "\"}\n";
    platform::RunConfig config;
    config.screenWidth = 8;
    config.screenHeight = 4;
    config.script = script;
    // A second picture, asked for by the config instead of the script. Both must show the same
    // scene.
    config.screenshot = (m_Dir / "last.png").string();
    ASSERT_EQ(platform::RunHeadless(config), 0);

    const ColorF bg = UiRenderer::c_DefaultBackground;
    // Rounded to the nearest byte, so a channel of 0.5 gives 128. Alpha is expected to be 255
    // whatever the background's own alpha is.
    const Rgba background{uint8_t(std::lround(bg.r * 255)), uint8_t(std::lround(bg.g * 255)),
                          uint8_t(std::lround(bg.b * 255)), 255};
    for (const std::string& path : {scripted, config.screenshot}) {
        SCOPED_TRACE(path);
        int w = 0, h = 0;
        const std::vector<uint8_t> px = ReadBack(path, w, h);
        ASSERT_EQ(w, 8);
        ASSERT_EQ(h, 4);
        EXPECT_EQ(Pixel(px, w, 0, 0), (Rgba{255, 0, 0, 255}));
        EXPECT_EQ(Pixel(px, w, 3, 3), (Rgba{255, 0, 0, 255}));
        EXPECT_EQ(Pixel(px, w, 4, 3), (Rgba{0, 0, 255, 255})); // bottom row first: y = 3 is the top
        EXPECT_EQ(Pixel(px, w, 7, 2), (Rgba{0, 0, 255, 255}));
        EXPECT_EQ(Pixel(px, w, 4, 0), background);
        EXPECT_EQ(Pixel(px, w, 7, 1), background);
    }
}

TEST_F(UiRenderHeadless, DrawFrameFillsTheFrontEndsBuffer) {
    ImageBox("all", 0, 0, 8, 4, c_Green);
    UiRenderer::Install();
    ASSERT_TRUE(platform::GetDrawFrame());
    std::vector<uint8_t> frame; // the front end's buffer gets the frame's size
    platform::GetDrawFrame()(frame, 8, 4);
    // 8 * 4 pixels of 4 bytes are 128 bytes. The loop reads up to i + 3, so the size has to hold
    // first.
    ASSERT_EQ(frame.size(), size_t(8 * 4 * 4));
    for (size_t i = 0; i < frame.size(); i += 4)
        ASSERT_EQ((Rgba{frame[i], frame[i + 1], frame[i + 2], frame[i + 3]}), (Rgba{0, 255, 0, 255}));
}

TEST_F(UiRenderHeadless, RenderingInTheFrameShowsTheFrameAsItsRenderStepLeftIt) {
    Image* img = ImageBox("all", 0, 0, 8, 4, c_Red);
    std::vector<uint8_t> frame;
    // Captures the vector by reference and so follows it when the hook resizes it. It must not be
    // called before the first fill.
    const auto first = [&] { return Rgba{frame[0], frame[1], frame[2], frame[3]}; };

    // With true the picture is made during World::Frame, and the hook hands out what that frame
    // saw: red, although the image is green by then.
    UiRenderer::Install(true);
    World::Frame(0.1f, {});
    img->SetColor(c_Green); // after the frame: shows from the next frame's render step on
    platform::GetDrawFrame()(frame, 8, 4);
    EXPECT_EQ(first(), (Rgba{255, 0, 0, 255}));
    World::Frame(0.1f, {});
    platform::GetDrawFrame()(frame, 8, 4);
    EXPECT_EQ(first(), (Rgba{0, 255, 0, 255}));

    // Drawn on demand: the state as it is when the front end asks.
    UiRenderer::Install(false);
    // Blue is what the frame itself sees and white is set after it, so white in the buffer shows
    // that nothing was kept from the frame.
    img->SetColor(c_Blue);
    World::Frame(0.1f, {});
    img->SetColor(c_White);
    platform::GetDrawFrame()(frame, 8, 4);
    EXPECT_EQ(first(), (Rgba{255, 255, 255, 255}));
}
