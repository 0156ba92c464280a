/*
 * Builds a small, complete catalogue on disk, breaks parts of it and checks what the validator
 * says. The fixture writes level, config, zoning, image, template and particle files into a
 * temporary folder and points the engine's assets root there. A test then changes files, calls Run
 * to collect the exit code and the printed lines, and compares the lines in order with the
 * expected text. HasFatalProblems is asked separately, because a problem can make validation fail
 * without being fatal. Files have to be changed before Run, and the previous assets root has to be
 * put back afterwards.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <unistd.h>

#include "data/AllLevelsData.h"
#include "data/CatalogValidator.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/render/Png.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// A catalogue in a temporary assets folder: two levels that need every kind of resource.
class DataValidator : public ::testing::Test {
  protected:
    // The process ID in the folder name keeps test processes that run at the same time apart, and
    // remove_all clears what an aborted run with the same ID left behind. The old assets root has
    // to be read before SetAssetsRoot replaces it, or TearDown could not restore it.
    void SetUp() override {
        m_Root = fs::temp_directory_path() / ("memodraw_data_validator_" + std::to_string(getpid()));
        fs::remove_all(m_Root);
        AllLevelsData::Reset();
        m_PreviousRoot = engine::Resources::AssetsRoot();
        engine::Resources::SetAssetsRoot(m_Root);

        // The order of the names matters: level_sun is checked before level_fish, so a problem in
        // the zoning both levels share is reported under level_sun.
        Data("AllLevelsData", {{"m_AllLevels", {"level_sun", "level_fish"}}});
        Data("GameConfig", {{"m_Threshold3Stars", 0.85},
                            {"m_Threshold2Stars", 0.65},
                            {"m_Threshold1Star", 0.4},
                            {"m_MatchIgnorePercentage", 0.1},
                            {"m_MistakesIgnorePercentage", 0.05},
                            {"m_OnboardingLevels", {"level_sun"}}});
        // Sizes are columns then rows, but piece indices are row then column. Size {2, 1} is
        // therefore one row of two pieces, {0, 0} and {0, 1}, whose images end in _0_0 and _0_1.
        Data("level_sun", Level(1, "sun", {1, 1}, {{0, 0}}));
        Data("level_fish", Level(2, "fish", {2, 1}, {{0, 0}, {0, 1}}));
        Data("zoning_sea", {{"m_Patterns", {{{"m_PatternName", "waves"}}}}});
        // Control images are decoded and need a shape; the others only pass the loader's file checks.
        for (const char* image :
             {"sun_0_0", "sun_0_0_thumbnail", "fish_0_0", "fish_0_0_thumbnail", "fish_0_1",
              "fish_0_1_thumbnail", "bg_sea", "pattern_waves", "pattern_hidden"})
            Image(image);
        // An empty JSON object is enough here: the good catalogue passes with it, so these tests
        // depend only on the template and particle files being there.
        File("templates/sun.json", "{}");
        File("templates/fish.json", "{}");
        File("particles/FX_brush_waves.json", "{}");
    }
    // The root is restored before the folder is deleted, so the engine does not keep pointing at a
    // folder that is gone. The table test below also calls this by hand between its cases.
    void TearDown() override {
        AllLevelsData::Reset();
        engine::Resources::SetAssetsRoot(m_PreviousRoot);
        fs::remove_all(m_Root);
    }

    static json Level(int id, const std::string& image, std::vector<int> size,
                      std::vector<std::vector<int>> indices, const std::string& zoning = "zoning_sea") {
        // Starting from an explicit array makes a level without pieces write [] to the file. A
        // default json value would stay null when the loop adds nothing, and the "no piece" case
        // would test something else.
        json pieces = json::array();
        for (const auto& index : indices)
            pieces.push_back({{"m_PieceIndex", index}});
        return {{"m_ID", id},
                {"m_ImageName", image},
                {"m_ImageSize", size},
                {"m_ZoningData", zoning},
                {"m_Background", "bg_sea"},
                {"m_Pieces", pieces}};
    }
    // Sets a field of level_fish's second piece.
    void PieceField(const std::string& field, const json& value) {
        // Starts from a fresh good level each time and overwrites the whole file, so a second call
        // does not add to the first: only the last field set is in the file.
        json fish = Level(2, "fish", {2, 1}, {{0, 0}, {0, 1}});
        fish["m_Pieces"][1][field] = value;
        Data("level_fish", fish);
    }
    void Data(const std::string& name, const json& j) { File("data/" + name + ".json", j.dump(2)); }
    void File(const std::string& path, const std::string& text) {
        // Creates the parent folder on demand, so callers may name a path in a subfolder that does
        // not exist yet.
        fs::create_directories((m_Root / path).parent_path());
        // The temporary stream truncates an existing file and closes at the end of this statement,
        // so the full text is written before the next line runs.
        std::ofstream(m_Root / path) << text;
    }
    void Remove(const std::string& path) { fs::remove(m_Root / path); }
    // images/NAME.png, w x h pixels of one alpha; alpha 26 and more is shape.
    void Image(const std::string& name, int w = 2, int h = 2, uint8_t alpha = 255) {
        fs::create_directories(m_Root / "images");
        // Four bytes per pixel, all set to the alpha value, so the colour channels carry it too: a
        // 2 x 2 image is 16 bytes. Widening to size_t before multiplying keeps the product out of
        // int range trouble.
        const std::vector<uint8_t> px(size_t(w) * size_t(h) * 4, alpha);
        // A failed ASSERT leaves only this helper, not the test that called it; the test goes on
        // with the image missing.
        ASSERT_TRUE(engine::WritePng((m_Root / "images" / (name + ".png")).string(), w, h, px.data()));
    }

    // Runs the validator against the current files and splits its output into lines. The final
    // newline does not produce an empty last entry, so a report with one problem gives a vector of
    // size one.
    std::vector<std::string> Run(int& exitCode) {
        std::ostringstream out;
        exitCode = RunValidate(out);
        std::vector<std::string> lines;
        std::istringstream in(out.str());
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    // Temporary assets folder of this process; the paths given to File, Image and Remove are
    // relative to it.
    fs::path m_Root;
    // The assets root in force before SetUp, held so TearDown can put it back.
    fs::path m_PreviousRoot;
};

TEST_F(DataValidator, GoodCatalogueIsOk) {
    // Starts at a value that no test here expects, so an exit code that was never set fails the
    // check.
    int code = -1;
    auto lines = Run(code);
    EXPECT_EQ(code, 0);
    // One piece in level_sun plus two in level_fish makes the 3 pieces. The whole output is this
    // single line.
    EXPECT_EQ(lines, std::vector<std::string>{"Catalogue OK: 2 levels, 3 pieces"});
    EXPECT_FALSE(CatalogValidator::HasFatalProblems());
}

// Puts many faults into one catalogue to show that the validator goes on after each of them and
// reports them in a fixed order.
TEST_F(DataValidator, ReportsEveryBrokenInvariantAndMissingResource) {
    // The added entries are a name without a file, a value that is not a string, a level that
    // reuses an ID, a second listing of level_fish and a level with an impossible grid. The two
    // bad entries keep their positions, 2 and 3, in the messages.
    Data("AllLevelsData",
         {{"m_AllLevels",
           {"level_sun", "level_fish", "level_gone", 7, "level_dup", "level_fish", "level_grid"}}});
    Data("GameConfig", {{"m_Threshold3Stars", 0.85},
                        {"m_Threshold2Stars", "high"},
                        {"m_Threshold1Star", 0.4},
                        {"m_MatchIgnorePercentage", 0.1},
                        {"m_MistakesIgnorePercentage", 0.05},
                        {"m_OnboardingLevels", {"level_sun", "level_extra"}}});
    // This level is named only by the onboarding list. It gives two lines: one for being outside
    // the catalogue and one for its own missing zoning, which shows that onboarding levels are
    // checked as well.
    Data("level_extra", Level(9, "sun", {1, 1}, {{0, 0}}, "zoning_extra"));
    // Both pieces claim [0, 0]. With 2 columns, piece 1 belongs in row 1 / 2 = 0 and column 1 % 2
    // = 1, hence the expected [0, 1] in the report.
    json sun = Level(1, "sun", {2, 1}, {{0, 0}, {0, 0}});
    sun["m_Pieces"][1]["m_ScratchLimit"] = "lots";
    Data("level_sun", sun);
    Image("sun_0_1");
    // A 2 x 2 grid needs 4 pieces but only 2 are given; the two that exist are still checked one
    // by one.
    json fish = Level(2, "fish", {2, 2}, {{0, 0}, {0, 1}});
    fish["m_Background"] = "bg_none";
    Data("level_fish", fish);
    Remove("templates/fish.json");
    // Takes ID 1, which level_sun already has. The duplicate is reported at the later level and
    // names the earlier one.
    Data("level_dup", Level(1, "sun", {1, 1}, {{0, 0}}, "zoning_empty"));
    Data("zoning_empty", {{"m_Patterns", json::array()}});
    // Zero columns and no pieces: both are reported as separate problems, next to the missing
    // zoning. The template written below keeps a fourth line out of the report.
    Data("level_grid", Level(5, "grid", {0, 1}, {}, "zoning_none"));
    File("templates/grid.json", "{}");
    // The second pattern has its sprite but no particle file, so it adds exactly one line.
    // level_fish uses this zoning too, yet the problem is expected once, under level_sun.
    Data("zoning_sea", {{"m_Patterns", {{{"m_PatternName", "waves"}}, {{"m_PatternName", "dots"}}}}});
    Image("pattern_dots");

    Remove("images/fish_0_1_thumbnail.png");
    // This cover belongs to no particular level, so its line has no level prefix and comes last.
    Remove("images/pattern_hidden.png");

    int code = -1;
    auto lines = Run(code);
    EXPECT_EQ(code, 1);
    // The order is part of the check: catalogue entries that cannot be loaded, then the
    // configuration, then the levels in catalogue order with their zonings, then the
    // onboarding-only level and finally the shared cover. The repeated level_fish is reported at
    // its second place in the list, between level_dup and level_grid.
    const std::vector<std::string> expected = {
        "data/AllLevelsData.json: m_AllLevels[2]: level asset \"level_gone\" not found "
        "(data/level_gone.json)",
        "data/AllLevelsData.json: m_AllLevels[3]: must be the name of a level asset (a string)",
        "data/GameConfig.json: m_Threshold2Stars: must be a number, is \"high\"",
        "data/GameConfig.json: m_OnboardingLevels: level 9 (level_extra) is not in the catalogue "
        "(data/AllLevelsData.json m_AllLevels)",
        "data/level_sun.json: level 1 (level_sun): m_Pieces[1].m_ScratchLimit: must be a number, is \"lots\"",
        "data/level_sun.json: level 1 (level_sun): m_Pieces[1].m_PieceIndex: is [0, 0], expected [0, 1] (row "
        "i / "
        "columns, column i % columns)",
        "data/zoning_sea.json: level 1 (level_sun): m_Patterns[1].m_PatternName: brush particles "
        "\"FX_brush_dots\" "
        "not found (particles/FX_brush_dots.json)",
        "data/level_fish.json: level 2 (level_fish): m_Pieces: holds 2, but m_ImageSize [2, 2] needs 4 "
        "pieces "
        "(columns x rows)",
        "data/level_fish.json: level 2 (level_fish): m_ImageName: final-picture template \"fish\" not found "
        "(templates/fish.json)",
        "data/level_fish.json: level 2 (level_fish): m_Pieces[1] (row 0, column 1): thumbnail "
        "\"fish_0_1_thumbnail\" not found (images/fish_0_1_thumbnail.png)",
        "data/level_fish.json: level 2 (level_fish): m_Background: background texture \"bg_none\" not found "
        "(images/bg_none.png)",
        "data/level_dup.json: level 1 (level_dup): m_ID: 1 is also the ID of level_sun (IDs must be unique)",
        "data/zoning_empty.json: level 1 (level_dup): m_Patterns: the zoning has no pattern (a level needs "
        "at "
        "least one)",
        "data/AllLevelsData.json: level 2 (level_fish): m_AllLevels: the level is listed more than once",
        "data/level_grid.json: level 5 (level_grid): m_ZoningData: zoning asset \"zoning_none\" not found "
        "(data/zoning_none.json)",
        "data/level_grid.json: level 5 (level_grid): m_ImageSize: [0, 1] must have at least 1 column and 1 "
        "row",
        "data/level_grid.json: level 5 (level_grid): m_Pieces: the level has no piece",
        "data/level_extra.json: level 9 (level_extra): m_ZoningData: zoning asset \"zoning_extra\" not found "
        "(data/zoning_extra.json)",
        "images/pattern_hidden.png: cover of pieces not completed \"pattern_hidden\" not found",
    };
    EXPECT_EQ(lines, expected);
    EXPECT_TRUE(CatalogValidator::HasFatalProblems());
}

// A lost thumbnail or particle file makes validation fail with exit code 1, but it must not count
// as fatal at start-up.
TEST_F(DataValidator, MissingResourcesAloneAreNotFatal) {
    Remove("images/sun_0_0_thumbnail.png");
    Remove("particles/FX_brush_waves.json");
    int code = -1;
    auto lines = Run(code);
    EXPECT_EQ(code, 1);
    EXPECT_EQ(lines,
              (std::vector<std::string>{
                  "data/level_sun.json: level 1 (level_sun): m_Pieces[0] (row 0, column 0): thumbnail "
                  "\"sun_0_0_thumbnail\" not found (images/sun_0_0_thumbnail.png)",
                  "data/zoning_sea.json: level 1 (level_sun): m_Patterns[0].m_PatternName: brush particles "
                  "\"FX_brush_waves\" not found (particles/FX_brush_waves.json)"}));
    // Capture begins after Run, so the empty error list speaks only for the two calls below.
    engine::LogCapture log;
    EXPECT_FALSE(CatalogValidator::HasFatalProblems());
    EXPECT_FALSE(CatalogValidator::ReportFatalProblems());
    EXPECT_TRUE(log.Errors().empty());
}

// Start-up uses the log instead of a stream. The grid needs 2 x 1 = 2 pieces and has 1, which is
// fatal, so the same kind of line must arrive as one logged error.
TEST_F(DataValidator, StartUpReportsABrokenCatalogue) {
    Data("level_fish", Level(2, "fish", {2, 1}, {{0, 0}}));
    engine::LogCapture log;
    EXPECT_TRUE(CatalogValidator::ReportFatalProblems());
    EXPECT_EQ(log.Errors(),
              std::vector<std::string>{"data/level_fish.json: level 2 (level_fish): m_Pieces: holds "
                                       "1, but m_ImageSize [2, 1] needs 2 pieces (columns x rows)"});
}

TEST_F(DataValidator, ReportsEveryValueARoundWouldTripOver) {
    // Shared beginnings of the expected lines: one for problems of the level file, one for
    // problems tied to its second piece.
    const std::string fish = "data/level_fish.json: level 2 (level_fish): ";
    const std::string fishPiece1 = fish + "m_Pieces[1] (row 0, column 1): ";
    // Each case makes one change and names the single line it must cause. Several values sit just
    // past a limit: alpha 25 where 26 counts as shape, a side of 2049 where 2048 is allowed, and
    // 10 stars where 3 pieces with 3 stars each give 9.
    const struct {
        const char* name;
        std::function<void()> change;
        std::string line;
        // Expected answer of HasFatalProblems. The exit code is 1 for every case, fatal or not.
        bool fatal;
    } cases[] = {
        {"control image missing", [&] { Remove("images/fish_0_1.png"); },
         fishPiece1 + "control image \"fish_0_1\" not found (images/fish_0_1.png)", true},
        {"control image is text", [&] { File("images/fish_0_1.png", "Catalogue OK"); },
         fishPiece1 +
             "control image \"fish_0_1\" (images/fish_0_1.png) cannot be used: not a PNG file (no PNG "
             "signature)",
         true},
        {"control image without shape", [&] { Image("fish_0_1", 2, 2, 25); },
         fishPiece1 +
             "control image \"fish_0_1\" (images/fish_0_1.png) has no shape pixel (alpha 26 or more): "
             "the round could never score",
         true},
        {"control image beyond the loader's limit",
         [&] {
             // The header claims 8000 x 8000; nothing that size is decoded.
             std::fstream f(m_Root / "images/fish_0_1.png", std::ios::in | std::ios::out | std::ios::binary);
             // In a PNG the 8-byte signature and the 8 bytes of chunk length and type come first,
             // so the width starts at byte 16 with the height right after it. Opening for both
             // reading and writing keeps the rest of the file.
             f.seekp(16);
             // Two big-endian 32-bit numbers: 0x1f40 is 31 * 256 + 64 = 8000.
             const char size[8] = {0, 0, 0x1f, 0x40, 0, 0, 0x1f, 0x40};
             f.write(size, sizeof size);
         },
         fishPiece1 +
             "control image \"fish_0_1\" (images/fish_0_1.png) cannot be used: the image is 8000 x 8000 "
             "pixels; each side must be 1 to 4096",
         true},
        {"control image too large for a round", [&] { Image("fish_0_1", 2049, 1); },
         fishPiece1 +
             "control image \"fish_0_1\" (images/fish_0_1.png) is 2049 x 1 pixels, more than 2048 a side",
         true},
        {"control image of another size", [&] { Image("fish_0_1", 4, 2); },
         fishPiece1 + "control image \"fish_0_1\" (images/fish_0_1.png) is 4 x 2 pixels, but the catalogue's "
                      "pieces are 2 x 2 (as sun_0_0)",
         true},
        {"four patterns",
         [&] {
             // Repeats a pattern whose files exist, so the number of patterns is the only thing
             // wrong: 4 against 3 drawing layers.
             json patterns = json::array();
             for (const char* name : {"waves", "waves", "waves", "waves"})
                 patterns.push_back({{"m_PatternName", name}});
             Data("zoning_sea", {{"m_Patterns", patterns}});
         },
         "data/zoning_sea.json: level 1 (level_sun): m_Patterns: holds 4 patterns, but a round has 3 drawing "
         "layers (one pattern each)",
         true},
        {"negative memorising time", [&] { PieceField("m_MemorizeTime", -1); },
         fish + "m_Pieces[1].m_MemorizeTime: -1 is outside 0 to 60 seconds", true},
        {"endless memorising time", [&] { PieceField("m_MemorizeTime", 2147483647); },
         fish + "m_Pieces[1].m_MemorizeTime: 2147483647 is outside 0 to 60 seconds", true},
        {"huge ink limit", [&] { PieceField("m_ScratchLimit", 3e38); },
         fish +
             "m_Pieces[1].m_ScratchLimit: 3e+38 is above 100 (times the shape's pixels; 0 or less: no limit)",
         true},
        {"ink limit beyond a float", [&] { PieceField("m_ScratchLimit", 1e300); },
         fish + "m_Pieces[1].m_ScratchLimit: is beyond the range of a float, is 1e+300", true},
        {"negative level ID",
         [&] {
             // Keeps the image name and grid of the good level, so the negative ID is the only
             // problem.
             json level = Level(-3, "fish", {2, 1}, {{0, 0}, {0, 1}});
             Data("level_fish", level);
         },
         "data/level_fish.json: level -3 (level_fish): m_ID: -3 is below 0 (the level selection keeps -1 for "
         "none)",
         true},
        {"stars never reached", [&] { PieceField("m_StarsToUnlock", 10); },
         fish + "m_Pieces[1].m_StarsToUnlock: 10 can never be reached (the catalogue holds 9 stars)", false},
        {"pattern not a picture", [&] { File("images/pattern_waves.png", "GIF89a"); },
         "data/zoning_sea.json: level 1 (level_sun): m_Patterns[0].m_PatternName: pattern sprite "
         "\"pattern_waves\" "
         "(images/pattern_waves.png) cannot be used: not a PNG file (no PNG signature)",
         false},
    };
    for (const auto& c : cases) {
        // Rebuilds the good catalogue so that changes do not add up from case to case. TearDown
        // has to come first: it restores the old assets root, which SetUp then saves again.
        // Calling SetUp alone would save the temporary folder as the previous root.
        TearDown();
        SetUp();
        c.change();
        int code = -1;
        const auto lines = Run(code);
        EXPECT_EQ(code, 1) << c.name;
        // Comparing the whole list also proves that the change has no side reports, such as a
        // second complaint about an image that is already unusable.
        EXPECT_EQ(lines, std::vector<std::string>{c.line}) << c.name;
        EXPECT_EQ(CatalogValidator::HasFatalProblems(), c.fatal) << c.name;
    }
}

// Walks through the ways the catalogue file itself can fail: absent, not JSON, JSON of the wrong
// kind, and an empty level list.
TEST_F(DataValidator, MissingOrUnreadableCatalogueIsFatal) {
    const struct {
        const char* text; // contents of data/AllLevelsData.json; null for no file
        const char* line;
    } cases[] = {
        {nullptr,
         "data/AllLevelsData.json: the catalogue \"AllLevelsData\" not found (data/AllLevelsData.json)"},
        {"{ not json", "data/AllLevelsData.json: the catalogue \"AllLevelsData\" is not valid JSON "
                       "(data/AllLevelsData.json)"},
        {"[1, 2]", "data/AllLevelsData.json: (file): must be a JSON object"},
        {"{\"m_AllLevels\": []}", "data/AllLevelsData.json: m_AllLevels: the catalogue has no level"},
    };
    for (const auto& c : cases) {
        // The same test runs several versions of one file, so both the catalogue object and the
        // engine's resources are cleared before the next version is written.
        AllLevelsData::Reset();
        engine::Resources::Clear();
        if (c.text)
            File("data/AllLevelsData.json", c.text);
        else
            Remove("data/AllLevelsData.json");
        int code = -1;
        engine::LogCapture quiet; // the engine logs the parse error itself
        auto lines = Run(code);
        EXPECT_EQ(code, 1) << c.line;
        // Must be an ASSERT: reading lines[0] of an empty vector would be undefined behaviour.
        ASSERT_FALSE(lines.empty());
        // Only the first line is fixed; a broken catalogue may lead to further reports after it.
        EXPECT_EQ(lines[0], c.line);
        EXPECT_TRUE(CatalogValidator::HasFatalProblems()) << c.line;
    }
}

} // namespace
