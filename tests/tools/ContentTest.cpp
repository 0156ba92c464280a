// Checks the shipped content by reading assets/ directly: the catalogue's structure, every resource name it
// implies, the pieces' shapes, the unlocking curve, the patterns' seams, and that the content tool makes
// exactly the committed files.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

// A private copy of the PNG reader, so these tests do not depend on the engine's loader.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#endif
#include <stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The root comes from a macro that the build defines, so these tests read the source tree and do
// not depend on the working directory to find it.
fs::path Repo() {
    return fs::path(MEMODRAW_SOURCE_DIR);
}
fs::path Assets() {
    return Repo() / "assets";
}

// Reads the bytes unchanged, in binary mode, so that two files can be compared exactly. A file
// that cannot be opened gives an empty string, just as an empty file does, so a caller that cares
// must check for emptiness itself.
std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Does not throw on bad content: a missing file gives a null value, and the last argument makes a
// syntax error give a discarded value. Both fail is_object(), which is why callers test that
// before they look up keys.
json ReadJson(const fs::path& file) {
    std::ifstream in(file);
    if (!in) return json();
    return json::parse(in, nullptr, false);
}

struct Image {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgba; // top row first, as in the file

    // Four bytes per pixel, row by row: with a width of 10, pixel (3, 2) starts at byte (2 * 10 +
    // 3) * 4 = 92. There is no bounds check, so callers keep x and y inside the image. The pointer
    // is good only until rgba is next assigned.
    const unsigned char* At(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};

bool LoadPng(const fs::path& file, Image& out) {
    int w = 0, h = 0, n = 0;
    // The final 4 asks for RGBA whatever the file holds, so the channel count put in n is not
    // needed and At can rely on four bytes per pixel. A failure returns before out is touched.
    unsigned char* data = stbi_load(file.string().c_str(), &w, &h, &n, 4);
    if (data == nullptr) return false;
    out.width = w;
    out.height = h;
    out.rgba.assign(data, data + static_cast<size_t>(w) * h * 4);
    stbi_image_free(data);
    return true;
}

// A folder of the same name does not count as a resource.
bool Exists(const std::string& relative) {
    return fs::is_regular_file(Assets() / relative);
}

struct Piece {
    int row = 0, column = 0;
    int starsToUnlock = 0;
    int memorize = 0;
    // A limit of 0 means unlimited ink. The default of 2.0 matches the one used when the catalogue
    // is read.
    double ink = 2.0;
    bool review = false;
};

// One catalogue entry joined with its zoning file. When the level's own file cannot be read, only
// asset and raw are filled in and the other fields keep their defaults.
struct Level {
    std::string asset;
    int id = 0;
    std::string image;
    int columns = 1, rows = 1;
    std::string zoning;
    std::string background;
    // One entry per coat of paint, in the zoning file's order; more than one makes the level
    // multi-layered.
    std::vector<std::string> patterns;
    std::vector<Piece> pieces;
    json raw;
};

// The catalogue as the game would see it, read once for all tests.
class ContentCatalogue : public ::testing::Test {
  protected:
    // GoogleTest calls this once before the suite's first test, and again on each repeat of the
    // run. Clearing the containers first keeps a repeated run from seeing every level twice, which
    // would look like duplicate IDs.
    static void SetUpTestSuite() {
        s_Levels.clear();
        s_Onboarding.clear();
        json all = ReadJson(Assets() / "data" / "AllLevelsData.json");
        s_Config = ReadJson(Assets() / "data" / "GameConfig.json");
        // The is_object() test has to come first, because indexing a discarded value throws. On an
        // object, a missing key simply yields null and fails is_array(). Returning here leaves
        // s_Levels empty, which StructureHolds reports.
        if (!all.is_object() || !all["m_AllLevels"].is_array()) return;
        for (const json& name : all["m_AllLevels"]) {
            Level l;
            l.asset = name.get<std::string>();
            l.raw = ReadJson(Assets() / "data" / (l.asset + ".json"));
            // An unreadable level is kept instead of dropped, so that StructureHolds can fail with
            // its name. Skipping the rest avoids lookups on a value that is not an object.
            if (!l.raw.is_object()) {
                s_Levels.push_back(l);
                continue;
            }
            l.id = l.raw.value("m_ID", 0);
            l.image = l.raw.value("m_ImageName", "");
            // The size is stored as columns, then rows, while a piece's index below is stored as
            // row, then column. Swapping either pair would go unnoticed on square grids and break
            // the others.
            l.columns = l.raw["m_ImageSize"][0].get<int>();
            l.rows = l.raw["m_ImageSize"][1].get<int>();
            l.zoning = l.raw.value("m_ZoningData", "");
            l.background = l.raw.value("m_Background", "");
            json zoning = ReadJson(Assets() / "data" / (l.zoning + ".json"));
            if (zoning.is_object() && zoning["m_Patterns"].is_array())
                for (const json& p : zoning["m_Patterns"])
                    l.patterns.push_back(p.value("m_PatternName", ""));
            for (const json& p : l.raw["m_Pieces"]) {
                Piece piece;
                piece.row = p["m_PieceIndex"][0].get<int>();
                piece.column = p["m_PieceIndex"][1].get<int>();
                // The defaults decide what an omitted key means to the tests: no memorising time
                // reads as 0 and fails StructureHolds, while no ink limit reads as 2.0 and passes.
                piece.starsToUnlock = p.value("m_StarsToUnlock", 0);
                piece.memorize = p.value("m_MemorizeTime", 0);
                piece.ink = p.value("m_ScratchLimit", 2.0);
                piece.review = p.value("m_RequestReview", false);
                l.pieces.push_back(piece);
            }
            s_Levels.push_back(l);
        }
        if (s_Config.is_object() && s_Config["m_OnboardingLevels"].is_array())
            for (const json& o : s_Config["m_OnboardingLevels"])
                s_Onboarding.insert(o.get<std::string>());
    }

    static bool IsOnboarding(const Level& l) { return s_Onboarding.count(l.asset) != 0; }
    // Builds the stem shared by a piece's image and its thumbnail, row before column: image "x",
    // row 1, column 0 gives "x_1_0". Tests add ".png" or "_thumbnail.png" to it.
    static std::string PieceName(const Level& l, const Piece& p) {
        return l.image + "_" + std::to_string(p.row) + "_" + std::to_string(p.column);
    }

    // GoogleTest makes a new fixture object for each test, so the catalogue has to be static to be
    // shared. Tests treat it as read-only; a change made in one would carry over into the next.
    static inline std::vector<Level> s_Levels;
    static inline std::set<std::string> s_Onboarding;
    static inline json s_Config;
};

TEST_F(ContentCatalogue, StructureHolds) {
    ASSERT_FALSE(s_Levels.empty()) << "assets/data/AllLevelsData.json is missing or empty";
    std::set<int> ids;
    int onboarding = 0, regular = 0, pieces = 0;
    std::set<std::string> patterns;
    // Turns true at the first regular level and stays true, so an onboarding level found later is
    // out of order.
    bool regularSeen = false;
    for (const Level& l : s_Levels) {
        SCOPED_TRACE(l.asset);
        // A fatal check, since a level that could not be read has no grid or pieces worth
        // checking.
        ASSERT_TRUE(l.raw.is_object());
        EXPECT_TRUE(ids.insert(l.id).second) << "duplicate level ID " << l.id;
        // Fatal as well, because the loop divides by the column count. A grid with 0 columns could
        // match only an empty list of pieces, and then the loop body does not run.
        ASSERT_EQ(l.pieces.size(), static_cast<size_t>(l.columns * l.rows)) << "pieces = columns x rows";
        for (size_t i = 0; i < l.pieces.size(); ++i) {
            // Pieces are listed row by row. In a level 3 columns wide, piece 4 must be at row 4 /
            // 3 = 1 and column 4 % 3 = 1.
            EXPECT_EQ(l.pieces[i].row, static_cast<int>(i) / l.columns) << "piece " << i;
            EXPECT_EQ(l.pieces[i].column, static_cast<int>(i) % l.columns) << "piece " << i;
            EXPECT_GE(l.pieces[i].memorize, 1) << "a 0-second countdown ends inside the round's own start";
            double ink = l.pieces[i].ink;
            // Ink is either unlimited (0) or between 1.5 and 3.0, both ends included; a value such
            // as 1.0 or a negative one fails.
            EXPECT_TRUE(ink == 0.0 || (ink >= 1.5 && ink <= 3.0)) << "ink limit " << ink;
        }
        EXPECT_GE(l.patterns.size(), 1u);
        EXPECT_LE(l.patterns.size(), 3u);
        // A set counts each pattern once however many levels use it, so the minimum of 6 below is
        // about variety.
        patterns.insert(l.patterns.begin(), l.patterns.end());
        pieces += static_cast<int>(l.pieces.size());
        if (IsOnboarding(l)) {
            ++onboarding;
            EXPECT_FALSE(regularSeen) << "onboarding levels come before the others";
            EXPECT_TRUE(l.columns * l.rows <= 2 && l.columns <= 2 && l.rows <= 2)
                << "onboarding is 1x1 or 1x2";
        } else {
            regularSeen = true;
            ++regular;
            // A regular level has from 2 pieces up to the 9 of a 3x3 grid.
            EXPECT_GE(l.columns * l.rows, 2);
            EXPECT_LE(l.columns, 3);
            EXPECT_LE(l.rows, 3);
        }
    }
    EXPECT_GE(onboarding, 2);
    EXPECT_GE(regular, 12);
    EXPECT_GE(pieces, 60);
    EXPECT_GE(patterns.size(), 6u);

    // Every onboarding entry names a level of the catalogue.
    std::set<std::string> assets;
    for (const Level& l : s_Levels)
        assets.insert(l.asset);
    // IsOnboarding is asked only about levels in the catalogue, so without this check a misspelt
    // entry would go unnoticed and its level would count as regular.
    for (const std::string& o : s_Onboarding)
        EXPECT_TRUE(assets.count(o)) << o << " is not in m_AllLevels";

    // The fallback of -1 makes a missing threshold fail: the first one against 0, the others
    // against the threshold before them. Equal neighbours are allowed.
    double t1 = s_Config.value("m_Threshold1Star", -1.0), t2 = s_Config.value("m_Threshold2Stars", -1.0),
           t3 = s_Config.value("m_Threshold3Stars", -1.0);
    EXPECT_GT(t1, 0.0);
    EXPECT_LE(t1, t2);
    EXPECT_LE(t2, t3);
    EXPECT_LE(t3, 1.0);
    for (const char* k : {"m_MatchIgnorePercentage", "m_MistakesIgnorePercentage"}) {
        // The same fallback as for the thresholds, so a missing key fails the lower bound instead
        // of passing as 0.
        double v = s_Config.value(k, -1.0);
        EXPECT_GE(v, 0.0) << k;
        EXPECT_LT(v, 0.5) << k;
    }
}

TEST_F(ContentCatalogue, TuningVariesAcrossPieces) {
    // The first three count pieces, while multiLayer counts levels, because patterns belong to a
    // level and are shared by its pieces.
    int unlimited = 0, limited = 0, review = 0, multiLayer = 0;
    for (const Level& l : s_Levels) {
        if (l.patterns.size() > 1) ++multiLayer;
        for (const Piece& p : l.pieces) {
            (p.ink <= 0 ? unlimited : limited)++;
            if (p.review) ++review;
        }
    }
    EXPECT_GT(unlimited, 0);
    EXPECT_GT(limited, unlimited) << "most pieces have an ink limit";
    EXPECT_GT(review, 0) << "some pieces ask for a review";
    EXPECT_GT(multiLayer, 0) << "some levels paint further coats";
}

TEST_F(ContentCatalogue, EveryImpliedResourceExists) {
    ASSERT_FALSE(s_Levels.empty());
    EXPECT_TRUE(Exists("images/pattern_hidden.png"));
    for (const Level& l : s_Levels) {
        SCOPED_TRACE(l.asset);
        EXPECT_TRUE(Exists("data/" + l.zoning + ".json")) << l.zoning;
        // Names are joined the way they are stored, without folder or extension, so a catalogue
        // value that already has ".png" would fail here.
        EXPECT_TRUE(Exists("images/" + l.background + ".png")) << l.background;
        EXPECT_TRUE(Exists("templates/" + l.image + ".json")) << "final picture template " << l.image;
        for (const Piece& p : l.pieces) {
            EXPECT_TRUE(Exists("images/" + PieceName(l, p) + ".png")) << PieceName(l, p);
            EXPECT_TRUE(Exists("images/" + PieceName(l, p) + "_thumbnail.png")) << PieceName(l, p);
        }
        for (const std::string& pattern : l.patterns) {
            EXPECT_TRUE(Exists("images/pattern_" + pattern + ".png")) << pattern;
            json fx = ReadJson(Assets() / "particles" / ("FX_brush_" + pattern + ".json"));
            // Fatal, because value() throws on anything but an object, which would end the test
            // with an exception instead of a named failure.
            ASSERT_TRUE(fx.is_object()) << "FX_brush_" << pattern;
            EXPECT_TRUE(Exists("images/" + fx.value("sprite", "") + ".png"))
                << "particle sprite of " << pattern;
            // Children are optional; when they are present, each one's sprite must exist too.
            if (fx.contains("children")) {
                for (const json& c : fx["children"])
                    EXPECT_TRUE(Exists("images/" + c.value("sprite", "") + ".png"))
                        << "child particle of " << pattern;
            }
        }
    }
}

TEST_F(ContentCatalogue, FinalPicturesCelebrateOnHappyEnd) {
    for (const Level& l : s_Levels) {
        SCOPED_TRACE(l.image);
        json t = ReadJson(Assets() / "templates" / (l.image + ".json"));
        ASSERT_TRUE(t.is_object());
        // The size keeps the grid's proportions: the menus compare columns / rows with it.
        const json& size = t["rect"]["size"];
        // Only the ratio counts, not the absolute size: a level of 3 columns and 2 rows needs
        // width / height = 1.5, so 300 by 200 would do.
        EXPECT_FLOAT_EQ(size[0].get<float>() / size[1].get<float>(), static_cast<float>(l.columns) / l.rows);
        // Both point into t, so t must outlive them and its component list must not be changed
        // while they are in use. If a type appears twice, the last one is checked.
        const json* image = nullptr;
        const json* animator = nullptr;
        for (const json& c : t["components"]) {
            if (c.value("type", "") == "Image") image = &c;
            if (c.value("type", "") == "Animator") animator = &c;
        }
        ASSERT_NE(image, nullptr);
        EXPECT_TRUE(Exists("images/" + image->value("sprite", "") + ".png"));
        ASSERT_NE(animator, nullptr);
        // Name and kind must match on the same parameter; a Happy_End of another kind does not
        // count.
        bool trigger = false;
        for (const json& p : (*animator)["parameters"])
            trigger |= p.value("name", "") == "Happy_End" && p.value("kind", "") == "trigger";
        EXPECT_TRUE(trigger);
        // Follows the celebration through the animator: the transition fired by Happy_End names a
        // target state, and that state must hold at least one track. A missing link anywhere would
        // leave the final picture still.
        std::string target;
        for (const json& tr : (*animator)["transitions"])
            if (tr.value("trigger", "") == "Happy_End") target = tr.value("to", "");
        bool animated = false;
        for (const json& s : (*animator)["states"])
            if (s.value("name", "") == target) animated = s.contains("tracks") && !s["tracks"].empty();
        EXPECT_TRUE(animated) << "Happy_End leads to a state that animates";
        // Holds the names of direct children only. A track path is compared with them as a whole,
        // so a nested path such as "a/b" would not pass; an empty path needs no child.
        std::set<std::string> names;
        for (const json& child : t["children"]) {
            names.insert(child.value("name", ""));
            for (const json& c : child["components"]) {
                if (c.contains("sprite")) {
                    EXPECT_TRUE(Exists("images/" + c.value("sprite", "") + ".png"));
                }
            }
        }
        for (const json& s : (*animator)["states"])
            if (s.contains("tracks"))
                for (const json& tr : s["tracks"]) {
                    std::string path = tr.value("path", "");
                    EXPECT_TRUE(path.empty() || names.count(path)) << "track path " << path;
                }
    }
}

TEST_F(ContentCatalogue, EveryPieceShapeCoversTenToEightyPercentOfItsCell) {
    // Zero means not set yet. The first piece of the catalogue sets both sizes and all later ones
    // are held to them.
    int controlSize = 0, thumbSize = 0;
    for (const Level& l : s_Levels)
        for (const Piece& p : l.pieces) {
            SCOPED_TRACE(PieceName(l, p));
            Image control, thumb;
            ASSERT_TRUE(LoadPng(Assets() / "images" / (PieceName(l, p) + ".png"), control));
            ASSERT_TRUE(LoadPng(Assets() / "images" / (PieceName(l, p) + "_thumbnail.png"), thumb));
            EXPECT_EQ(control.width, control.height) << "control images are square";
            EXPECT_EQ(thumb.width, thumb.height);
            // Drawing layers are allocated to the control image, so every piece has the same size.
            if (controlSize == 0) controlSize = control.width, thumbSize = thumb.width;
            EXPECT_EQ(control.width, controlSize);
            EXPECT_EQ(thumb.width, thumbSize);
            size_t shape = 0;
            // Starts at the first alpha byte and steps a whole pixel. The limit of 26 is the
            // smallest byte that reaches a tenth: 26 / 255 is about 0.102, while 25 / 255 is about
            // 0.098.
            for (size_t i = 3; i < control.rgba.size(); i += 4)
                if (control.rgba[i] >= 26) ++shape; // alpha / 255 >= 0.1
            // The share is taken of the whole square, so a control image of 100 by 100 needs
            // between 1000 and 8000 shape pixels.
            double share = static_cast<double>(shape) / (static_cast<double>(control.width) * control.height);
            EXPECT_GE(share, 0.10);
            EXPECT_LE(share, 0.80);
        }
    EXPECT_GT(controlSize, 0);
}

TEST_F(ContentCatalogue, TwoStarPlayerUnlocksEverything) {
    struct Entry {
        int need;
        bool played = false;
    };
    std::vector<Entry> all;
    for (const Level& l : s_Levels)
        for (const Piece& p : l.pieces)
            all.push_back({p.starsToUnlock});
    ASSERT_FALSE(all.empty());
    // Plays every open piece once, earning 2 stars each, until nothing new opens.
    int stars = 0;
    // Repeats whole passes until one opens nothing. With needs of 0, 3 and 2, the first pass plays
    // the first piece (2 stars), skips the second and plays the third (4 stars); the next pass
    // plays the second. Each repeat follows at least one newly played piece, so the loop ends.
    for (bool progress = true; progress;) {
        progress = false;
        for (Entry& e : all)
            if (!e.played && e.need <= stars) {
                e.played = true;
                stars += 2;
                progress = true;
            }
    }
    for (size_t i = 0; i < all.size(); ++i)
        EXPECT_TRUE(all[i].played) << "piece " << i << " needs " << all[i].need;

    // The first level after the onboarding, the one the level-select guide points at, is open at 0 stars
    // even if the onboarding earned none; every onboarding piece is open too.
    auto first =
        std::find_if(s_Levels.begin(), s_Levels.end(), [](const Level& l) { return !IsOnboarding(l); });
    // Must hold before first is dereferenced below; a catalogue made only of onboarding levels has
    // no such level.
    ASSERT_NE(first, s_Levels.end());
    EXPECT_EQ(first->pieces.front().starsToUnlock, 0);
    for (const Level& l : s_Levels) {
        if (!IsOnboarding(l)) continue;
        for (const Piece& p : l.pieces)
            EXPECT_EQ(p.starsToUnlock, 0);
    }

    // The catalogue opens progressively, level by level in catalogue order.
    int previous = 0, highest = 0;
    for (const Level& l : s_Levels) {
        int cheapest = l.pieces.front().starsToUnlock;
        for (const Piece& p : l.pieces)
            cheapest = std::min(cheapest, p.starsToUnlock);
        // A level may open at the same count as the one before it but not earlier: cheapest pieces
        // of 0, 0, 3, 5 pass, while 3 followed by 2 fails. Dearer pieces may overlap with later
        // levels.
        EXPECT_GE(cheapest, previous) << l.asset;
        previous = cheapest;
        for (const Piece& p : l.pieces)
            highest = std::max(highest, p.starsToUnlock);
    }
    // Without this, a catalogue with every piece free would satisfy all the checks above.
    EXPECT_GT(highest, 0);
}

// Differences across the wrap edge should look like the differences between neighbours inside the tile.
double MeanStep(const Image& img, int x0, int y0, int x1, int y1) {
    double d = 0;
    for (int c = 0; c < 3; ++c)
        d += std::abs(img.At(x0, y0)[c] - img.At(x1, y1)[c]);
    return d;
}

TEST(ContentArt, PatternsTileWithoutSeams) {
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(Assets() / "images")) {
        std::string n = e.path().filename().string();
        // rfind with position 0 can match only at the start, so this is a prefix test. Going by
        // file name brings new patterns under the check without a list to maintain.
        if (n.rfind("pattern_", 0) == 0 && e.path().extension() == ".png") files.push_back(e.path());
    }
    ASSERT_GE(files.size(), 7u) << "at least 6 patterns and pattern_hidden";
    for (const fs::path& f : files) {
        SCOPED_TRACE(f.filename().string());
        Image img;
        ASSERT_TRUE(LoadPng(f, img));
        EXPECT_EQ(img.width, img.height);
        // Compare each wrap edge with the steps between neighbours in the same direction.
        double insideX = 0, insideY = 0, edgeX = 0, edgeY = 0;
        int w = img.width, h = img.height;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x + 1 < w; ++x)
                insideX += MeanStep(img, x, y, x + 1, y);
            // When the tile repeats, the last column lies next to the first, so these two pixels
            // are neighbours on screen.
            edgeX += MeanStep(img, w - 1, y, 0, y);
        }
        for (int x = 0; x < w; ++x) {
            for (int y = 0; y + 1 < h; ++y)
                insideY += MeanStep(img, x, y, x, y + 1);
            edgeY += MeanStep(img, x, h - 1, x, 0);
        }
        // Turns sums into means: each of the h rows has w - 1 inner pairs but only one wrap pair,
        // so the totals cannot be compared directly.
        insideX /= static_cast<double>(h) * (w - 1);
        insideY /= static_cast<double>(w) * (h - 1);
        edgeX /= h;
        edgeY /= w;
        // The factor allows for a strong line that happens to fall on the edge, and the 3 keeps
        // nearly flat patterns from failing over tiny differences. With a mean inner step of 4,
        // the edge may reach 4 * 2.5 + 3 = 13.
        EXPECT_LE(edgeX, insideX * 2.5 + 3) << "left and right edges do not meet";
        EXPECT_LE(edgeY, insideY * 2.5 + 3) << "top and bottom edges do not meet";
        // Fatal, so a transparent pattern gives one failure and not one for each pixel.
        for (size_t i = 3; i < img.rgba.size(); i += 4)
            ASSERT_EQ(img.rgba[i], 255) << "patterns are opaque";
    }
}

TEST(ContentArt, UiArtIsComplete) {
    const char* names[] = {"ui_button_blue",
                           "ui_button_green",
                           "ui_button_finish_blue",
                           "ui_button_finish_green",
                           "ui_button_back",
                           "ui_button_retry",
                           "ui_button_next",
                           "ui_button_home",
                           "ui_button_settings",
                           "ui_switch_on",
                           "ui_switch_off",
                           "ui_brush_small",
                           "ui_brush_medium",
                           "ui_brush_large",
                           "ui_star_empty",
                           "ui_star_filled",
                           "ui_lock",
                           "ui_hand",
                           "ui_bar_frame",
                           "ui_bar_fill",
                           "ui_ink_frame",
                           "ui_ink_fill",
                           "ui_card",
                           "ui_tile",
                           "ui_cover",
                           "ui_panel",
                           "particle_dot",
                           "icon_192",
                           "icon_512"};
    for (const char* n : names) {
        Image img;
        // Decodes each file instead of only looking for it, so a damaged PNG fails too. A failure
        // does not stop the loop, so one run names all the missing pieces.
        EXPECT_TRUE(LoadPng(Assets() / "images" / (std::string(n) + ".png"), img)) << n;
    }
    // Nine-slice borders leave the corners whole and fit inside their sprite.
    for (const auto& e : fs::directory_iterator(Assets() / "images")) {
        if (e.path().extension() != ".json") continue;
        json meta = ReadJson(e.path());
        // The border is optional in an image's metadata; without one there is nothing to measure.
        if (!meta.is_object() || !meta.contains("border")) continue;
        SCOPED_TRACE(e.path().filename().string());
        Image img;
        // Works on a copy, since replace_extension changes the path in place. Metadata and image
        // must share the same stem.
        ASSERT_TRUE(LoadPng(fs::path(e.path()).replace_extension(".png"), img));
        const json& b = meta["border"]; // left, bottom, right, top
        ASSERT_EQ(b.size(), 4u);
        // Opposite borders may meet but not overlap: 20 on the left and 20 on the right need a
        // width of at least 40.
        EXPECT_LE(b[0].get<int>() + b[2].get<int>(), img.width);
        EXPECT_LE(b[1].get<int>() + b[3].get<int>(), img.height);
    }
    Image icon;
    ASSERT_TRUE(LoadPng(Assets() / "images" / "icon_192.png", icon));
    EXPECT_EQ(icon.width, 192);
    ASSERT_TRUE(LoadPng(Assets() / "images" / "icon_512.png", icon));
    EXPECT_EQ(icon.width, 512);
    for (const auto& e : fs::directory_iterator(Assets() / "images")) {
        std::string n = e.path().filename().string();
        if (n.rfind("bg_", 0) != 0 || e.path().extension() != ".png") continue;
        Image bg;
        ASSERT_TRUE(LoadPng(e.path(), bg)) << n;
        for (size_t i = 3; i < bg.rgba.size(); i += 4)
            ASSERT_EQ(bg.rgba[i], 255) << n << " is opaque";
    }
}

TEST(ContentTool, RegeneratesTheCommittedAssetsByteForByte) {
#ifndef MEMODRAW_CONTENTTOOL
    GTEST_SKIP() << "built without the content tool";
#else
    // The process ID keeps test processes running at the same time out of each other's folder.
    // Removing it first clears what an earlier run with the same ID may have left.
    fs::path out = fs::temp_directory_path() / ("memodraw-content-" + std::to_string(getpid()));
    fs::remove_all(out);
    // The command goes through the shell, so each path is quoted to survive spaces.
    std::string cmd = std::string("\"") + MEMODRAW_CONTENTTOOL + "\" --quiet --sources \"" +
                      (Repo() / "tools" / "content").string() + "\" --out \"" + out.string() + "\"";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::string manifest = ReadFile(out / "content-files.txt");
    // ReadFile gives an empty string for a missing file, so this makes sure that there is a list
    // to compare before the loop relies on it.
    ASSERT_FALSE(manifest.empty());
    EXPECT_EQ(manifest, ReadFile(Assets() / "content-files.txt"))
        << "the set of generated files changed; run "
           "scripts/make-content.sh";
    std::istringstream lines(manifest);
    std::string name;
    int files = 0, different = 0;
    // Each line is a path relative to both the output folder and assets/. The loop carries on
    // after a difference, so one run lists all the changed files.
    while (std::getline(lines, name)) {
        if (name.empty()) continue;
        ++files;
        if (ReadFile(out / name) != ReadFile(Assets() / name)) {
            ++different;
            ADD_FAILURE() << name << " differs from what the tool makes; run scripts/make-content.sh";
        }
    }
    EXPECT_GT(files, 0);
    EXPECT_EQ(different, 0);
    fs::remove_all(out);
#endif
}

// The sheet's labels are drawn in the game's own font; a font that cannot be read is an error, not a sheet
// without labels.
TEST(ContentTool, TheContactSheetIsLabelledInTheShippedFont) {
#ifndef MEMODRAW_CONTENTTOOL
    GTEST_SKIP() << "built without the content tool";
#else
    const fs::path root = fs::temp_directory_path() / ("memodraw-sheet-" + std::to_string(getpid()));
    fs::remove_all(root);
    // Creates root as well as the folder that poses as a font, whose name has the right extension
    // and also a space to test the quoting.
    fs::create_directories(root / "a folder.ttf");
    struct Case {
        const char* what;
        fs::path font;
        int exitCode;
    };
    const Case cases[] = {
        {"the shipped font", Assets() / "fonts" / "DejaVuSans-Bold.ttf", 0},
        {"a missing font", root / "missing.ttf", 1},
        {"a folder in the font's place", root / "a folder.ttf", 1},
        {"a file that is no font", Assets() / "data" / "GameConfig.json", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path sheet = root / "sheet.png";
        // The first case leaves a sheet behind. Unless it is removed, the failing cases would find
        // that file and seem to have written one.
        fs::remove(sheet);
        const std::string cmd = std::string("\"") + MEMODRAW_CONTENTTOOL + "\" --quiet --sources \"" +
                                (Repo() / "tools" / "content").string() + "\" --font \"" + c.font.string() +
                                "\" --contact-sheet \"" + sheet.string() + "\" 2>/dev/null";
        const int status = std::system(cmd.c_str());
        // std::system returns a wait status, not the exit code, so it has to be unpacked first. A
        // tool ended by a signal gives -1, which matches none of the cases, so a crash does not
        // pass as a refusal.
        ASSERT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, c.exitCode);
        ASSERT_EQ(fs::exists(sheet), c.exitCode == 0);
        if (c.exitCode != 0) continue;
        // The title line above the first level card is text and nothing else.
        Image png;
        ASSERT_TRUE(LoadPng(sheet, png));
        // The top left corner is taken as the background colour, so the test does not depend on a
        // particular shade.
        const unsigned char* paper = png.At(0, 0);
        int inked = 0;
        // Scans 580 by 35 pixels, 20300 in all, of which about 5 percent must differ from the
        // paper in colour; comparing 3 bytes leaves alpha out. At does not check bounds, so the
        // sheet has to be at least 600 wide and 60 high.
        for (int y = 25; y < 60; ++y)
            for (int x = 20; x < 600; ++x)
                if (std::memcmp(png.At(x, y), paper, 3) != 0) ++inked;
        EXPECT_GT(inked, 1000);
    }
    fs::remove_all(root);
#endif
}

// The tool refuses sources that would ship a broken catalogue, and then writes nothing.
TEST(ContentTool, RefusesSourcesThatBreakTheCatalogueRules) {
#ifndef MEMODRAW_CONTENTTOOL
    GTEST_SKIP() << "built without the content tool";
#else
    // The two pictures differ only in radius, 30 against 5, which makes the second one's area 36
    // times smaller. "P" is a placeholder for the picture's name, filled in for each file.
    const std::string good = R"({ "name": "P", "grid": [1, 1], "shapes": [
        { "type": "circle", "c": [50, 50], "r": 30, "fill": "#ff0000" } ] })";
    const std::string tiny = R"({ "name": "P", "grid": [1, 1], "shapes": [
        { "type": "circle", "c": [50, 50], "r": 5, "fill": "#ff0000" } ] })";
    // Each parameter drives one rule. The third level's ID is fixed at 3, so passing 3 as secondId
    // makes the duplicate.
    auto catalogue = [](int secondId, double starsPerPiece, int memorize) {
        return std::string(R"({ "unlocking": { "freePieces": 1, "starsPerPiece": )") +
               std::to_string(starsPerPiece) + R"( }, "levels": [
            { "id": 1, "picture": "a", "onboarding": true, "patterns": ["dots"], "background": "bg_sky" },
            { "id": )" +
               std::to_string(secondId) +
               R"(, "picture": "b", "patterns": ["dots"], "background": "bg_sky", "memorize": )" +
               std::to_string(memorize) + R"( },
            { "id": 3, "picture": "c", "patterns": ["dots"], "background": "bg_sky" },
            { "id": 4, "picture": "d", "patterns": ["dots"], "background": "bg_sky" } ] })";
    };
    struct Case {
        const char* what;
        std::string catalogue;
        bool tinyShape;
        int exitCode;
    };
    // The first case shows that the base sources are accepted. Each of the others changes one
    // input from it, so a refusal can be traced to that input.
    const Case cases[] = {
        {"valid sources", catalogue(2, 1.5, 3), false, 0},
        {"a piece with too little shape", catalogue(2, 1.5, 3), true, 1},
        {"a duplicate level ID", catalogue(3, 1.5, 3), false, 1},
        {"unlocking a 2-star player cannot finish", catalogue(2, 4.0, 3), false, 1},
        {"a memorising time of 0 seconds", catalogue(2, 1.5, 0), false, 1},
    };
    fs::path root = fs::temp_directory_path() / ("memodraw-content-bad-" + std::to_string(getpid()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from an empty folder. The valid case writes a manifest, and if it
        // stayed, the refused cases would seem to have written output.
        fs::remove_all(root);
        fs::create_directories(root / "src" / "pictures");
        // The temporary stream is closed at the end of the statement, so the file is complete
        // before the tool reads it.
        std::ofstream(root / "src" / "catalogue.json") << c.catalogue;
        for (const char* name : {"a", "b", "c", "d"}) {
            // Only picture c gets the tiny shape, so a single bad piece among good ones must be
            // enough for a refusal.
            std::string pic = (c.tinyShape && std::string(name) == "c") ? tiny : good;
            // Replaces the three characters of "P", quotes included, in a copy, so both templates
            // stay intact for the next picture.
            pic.replace(pic.find("\"P\""), 3, std::string("\"") + name + "\"");
            std::ofstream(root / "src" / "pictures" / (std::string(name) + ".json")) << pic;
        }
        std::string cmd = std::string("\"") + MEMODRAW_CONTENTTOOL + "\" --quiet --sources \"" +
                          (root / "src").string() + "\" --out \"" + (root / "out").string() +
                          "\" 2>/dev/null";
        int status = std::system(cmd.c_str());
        // Not fatal, so the remaining cases still run and the folder is removed at the end.
        EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, c.exitCode);
        EXPECT_EQ(fs::exists(root / "out" / "content-files.txt"), c.exitCode == 0);
    }
    fs::remove_all(root);
#endif
}

} // namespace
