// Named resources: missing names, names that try to be paths, sprites with sidecars, damaged content, and
// things that are not files in a file's place.
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/EngineFixture.h"
#include "engine/Log.h"
#include "engine/audio/Audio.h"
#include "engine/render/Png.h"

using namespace engine;
using namespace enginetest;
namespace fs = std::filesystem;

namespace {

// Gives a test its own assets folder on disk and points Resources at it, so the test writes files
// and loads them by name through the real loaders. The order mirrors itself: SetUp runs the base
// fixture first and then moves the root, and TearDown puts the root back and removes the folder
// before the base fixture ends.
class ResourceFiles : public EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // The assets root outlives a single test, so the earlier one is kept for TearDown to
        // restore.
        m_Previous = Resources::AssetsRoot();
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        m_Dir = fs::temp_directory_path() / ("memodraw-resources-" + std::to_string(::getpid()));
        // A run that ended before its TearDown may have left a folder under the same process id;
        // its files would answer for names meant to be missing.
        fs::remove_all(m_Dir);
        fs::create_directories(Assets() / "data");
        Resources::SetAssetsRoot(Assets());
    }
    void TearDown() override {
        Resources::SetAssetsRoot(m_Previous);
        fs::remove_all(m_Dir);
        EngineFixture::TearDown();
    }
    fs::path Assets() const { return m_Dir / "assets"; }
    // Makes the folders above the file as needed and replaces a file already there. The stream is
    // a temporary, so it is flushed and closed at the end of its statement and a load on the next
    // line sees the whole text.
    void Write(const fs::path& path, const std::string& text) {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    // A w x h image whose pixel (x, y) is (x, y, 7, 255).
    void WriteImage(const std::string& name, int w, int h) {
        std::vector<uint8_t> px;
        // Row 0 goes in first, four bytes to a pixel, which is the order the sprite test reads
        // back: in an image 8 wide, pixel (3, 2) is at index 3 + 2 * 8 = 19.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                px.insert(px.end(), {uint8_t(x), uint8_t(y), 7, 255});
        fs::create_directories(Assets() / "images");
        // A fatal assertion in a helper leaves the helper and not the test that called it, so the
        // caller goes on to its own checks even when the image was not written.
        ASSERT_TRUE(WritePng((Assets() / "images" / (name + ".png")).string(), w, h, px.data()));
    }

    fs::path m_Dir, m_Previous;
};

using Loader = std::function<bool(const std::string&)>; // true when something was found
// Turning each result into a bool lets loaders with different return types share one loop. The
// FIFO test picks entries by index (0, 1, 2, 4 and 5), so a new kind belongs at the end.
const std::pair<const char*, Loader> c_Loaders[] = {
    {"data", [](const std::string& n) { return Resources::LoadData(n) != nullptr; }},
    {"settings", [](const std::string& n) { return Resources::LoadSettings(n) != nullptr; }},
    {"texture", [](const std::string& n) { return Resources::LoadTexture(n) != nullptr; }},
    {"sprite", [](const std::string& n) { return Resources::LoadSprite(n) != nullptr; }},
    {"template", [](const std::string& n) { return Resources::LoadTemplate(n) != nullptr; }},
    {"particles", [](const std::string& n) { return Resources::LoadParticles(n) != nullptr; }},
};

} // namespace

// SetUp makes just an empty data folder, so for the other kinds the folder itself is missing too,
// and that has to be as quiet as a missing file.
TEST_F(ResourceFiles, AMissingNameGivesNothingAndNoLogLine) {
    LogCapture log;
    for (auto& [kind, load] : c_Loaders)
        EXPECT_FALSE(load("Missing")) << kind;
    // Checks all captured lines and not just the errors, so a milder message about a missing name
    // would fail as well.
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(ResourceFiles, NamesThatLookLikePathsFindNothingEvenWhereAFileIsThere) {
    // Files that each name would reach if it were taken as a path.
    Write(Assets() / "x.json", "{}");
    // Reached by "a/b" if the slash were taken as a folder separator.
    Write(Assets() / "data" / "a" / "b.json", "{}");
    // On a POSIX system the backslash is an ordinary character, so this is one file directly in
    // the data folder, and the name "a\b" has to be turned down although the file exists.
    Write(Assets() / "data" / "a\\b.json", "{}");
    Write(Assets() / "data" / "C:x.json", "{}");
    Write(Assets() / "data" / "~x.json", "{}");
    // The name ".." with ".json" added gives exactly this file name.
    Write(Assets() / "data" / "...json", "{}");
    Write(Assets() / "data" / "Real.json", R"({"ok": true})");
    // Data registered from code has no file behind it, so this shows that the name check also
    // comes before the lookup of registered data.
    Resources::AddData("in/code", {{"ok", true}});

    LogCapture log;
    for (const char* name : {"../x", "a/b", "a\\b", "/etc/passwd", "C:x", "~x", "..", "", "in/code"}) {
        // The rule is checked at three levels: the name test itself, the file query and then every
        // loader in the table, so a loader that skipped the name test would show up here.
        EXPECT_FALSE(Resources::IsValidName(name)) << name;
        EXPECT_FALSE(Resources::HasFile("data", name, ".json")) << name;
        for (auto& [kind, load] : c_Loaders)
            EXPECT_FALSE(load(name)) << kind << " " << name;
    }
    EXPECT_TRUE(log.Lines().empty());

    // The control: a plain name in the same folder does load, so the failures above come from the
    // names and not from the setup.
    auto real = Resources::LoadData("Real");
    ASSERT_NE(real, nullptr);
    EXPECT_TRUE((*real)["ok"].get<bool>());
    // Comparing the pointers tests identity. A second parse of the file would have equal content
    // but another address.
    EXPECT_EQ(Resources::LoadData("Real"), real) << "loaded once, kept";
}

TEST_F(ResourceFiles, SpritesTakeTheirRectangleAndBorderFromAJsonSidecar) {
    struct Case {
        const char* name;
        const char* sidecar; // nullptr: none
        Rect rect;
        Vec4 border;
    };
    // One bad element discards its whole array. In "BadValues" the rectangle goes back to the full
    // 8 x 4 image and the border to zeros, with none of the good numbers kept.
    const Case cases[] = {
        {"Plain", nullptr, {0, 0, 8, 4}, {}},
        {"Frame", R"({"border": [1, 0, 2, 3]})", {0, 0, 8, 4}, {1, 0, 2, 3}},
        {"Cut", R"({"rect": [2, 1, 4, 3], "border": [1, 1, 1, 1]})", {2, 1, 4, 3}, {1, 1, 1, 1}},
        // Damaged sidecars leave the defaults rather than stop the game.
        {"BadValues", R"({"rect": ["a", 1, 2, 3], "border": [1, null, 2, 3]})", {0, 0, 8, 4}, {}},
        {"BadShape", R"({"rect": 5, "border": [1, 2]})", {0, 0, 8, 4}, {}},
    };
    // Each case has an image name of its own, because a loaded resource is kept and a reused name
    // could return the sprite of an earlier case.
    for (const Case& c : cases) {
        WriteImage(c.name, 8, 4);
        if (c.sidecar) Write(Assets() / "images" / (std::string(c.name) + ".json"), c.sidecar);
        std::shared_ptr<Sprite> sprite;
        // The JSON library throws when a value is read as the wrong type, so the damaged sidecars
        // need this check; the sprite is declared outside because the macro runs its statement in
        // a block of its own.
        ASSERT_NO_THROW(sprite = Resources::LoadSprite(c.name)) << c.name;
        ASSERT_NE(sprite, nullptr) << c.name;
        EXPECT_EQ(sprite->rect, c.rect) << c.name;
        EXPECT_EQ(sprite->border, c.border) << c.name;
        ASSERT_NE(sprite->texture, nullptr);
        // The texture keeps its full size even for "Cut": a sidecar's rectangle narrows the sprite
        // and leaves the image alone.
        EXPECT_EQ(sprite->texture->width(), 8);
        EXPECT_EQ(sprite->texture->height(), 4);
        // Rows from the bottom up: pixel (x, y) at x + y * width.
        EXPECT_EQ(sprite->texture->Pixels()[3 + 2 * 8], (Color32{3, 2, 7, 255})) << c.name;
    }
}

TEST_F(ResourceFiles, DamagedFilesGiveNothingOrDefaultsWithoutStoppingTheGame) {
    Write(Assets() / "data" / "Broken.json", "{ not json");
    {
        LogCapture log;
        EXPECT_EQ(Resources::LoadData("Broken"), nullptr);
        // Fatal, because the next line reads the first entry.
        ASSERT_EQ(log.Errors().size(), 1u);
        EXPECT_NE(log.Errors()[0].find("Broken.json"), std::string::npos) << log.Errors()[0];
    }

    Write(Assets() / "templates" / "Panel.json",
          R"({"name": "Panel", "rect": {"size": [10, 20]}, "children": [{"name": "Kid", "active": false}]})");
    GameObject* panel = Resources::LoadTemplate("Panel");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->Name(), "Panel");
    EXPECT_TRUE(panel->IsTemplate());
    EXPECT_EQ(panel->GetRectTransform().sizeDelta, (Vec2{10, 20}));
    ASSERT_NE(panel->FindChild("Kid"), nullptr);
    // The child is still found by name although it is inactive.
    EXPECT_FALSE(panel->FindChild("Kid")->ActiveSelf());

    Write(Assets() / "templates" / "List.json", "[1, 2]");
    // The outer value is an object, so the file is accepted and each wrong field falls back by
    // itself: the name 5 gives way to the file's name "Odd", the size to 100 x 100, and the child
    // is made although its name is false.
    Write(Assets() / "templates" / "Odd.json",
          R"({"name": 5, "rect": {"size": ["a", 1], "pos": [1]}, "children": [{"name": false}]})");
    Write(Assets() / "particles" / "Spark.json", "[1]");
    GameObject* odd = nullptr;
    // Started after the "Panel" load, so the count at the end covers the three files below: "List"
    // and "Spark" are arrays and give one error apiece, "Odd" gives none.
    LogCapture log;
    ASSERT_NO_THROW(EXPECT_EQ(Resources::LoadTemplate("List"), nullptr));
    ASSERT_NO_THROW(odd = Resources::LoadTemplate("Odd"));
    ASSERT_NE(odd, nullptr);
    EXPECT_EQ(odd->Name(), "Odd");
    EXPECT_EQ(odd->GetRectTransform().sizeDelta, (Vec2{100, 100}));
    EXPECT_EQ(odd->ChildCount(), 1);
    ASSERT_NO_THROW(EXPECT_EQ(Resources::LoadParticles("Spark"), nullptr));
    EXPECT_EQ(log.Errors().size(), 2u) << "one line for each file that is not an object";
}

TEST_F(ResourceFiles, AnImageThatIsThereButUnusableIsOneErrorNamingTheFile) {
    // The extension is right and the content is plain text, so this one fails at the signature.
    Write(Assets() / "images" / "Text.png", "Catalogue OK");
    // Begins as a valid 1 x 1 image, so that the size patched in below is what the loader objects
    // to.
    WriteImage("Huge", 1, 1);
    {
        // The header claims 8000 x 8000: refused before anything is decoded.
        std::fstream f(Assets() / "images" / "Huge.png", std::ios::in | std::ios::out | std::ios::binary);
        // A PNG has an 8 byte signature, then the first chunk's 4 byte length and 4 byte type, so
        // the width starts at byte 16 and the height at byte 20. Opening for both reading and
        // writing keeps the rest of the file.
        f.seekp(16);
        // PNG numbers are big-endian: 0x1f40 is 31 * 256 + 64 = 8000. The chunk's checksum is left
        // as it was, and the expected message still has to be the one about the size.
        const char size[8] = {0, 0, 0x1f, 0x40, 0, 0, 0x1f, 0x40};
        f.write(size, sizeof size);
    }
    LogCapture log;
    // The second round must add no lines: six loads in all give two errors, one for each damaged
    // file, so a refusal is remembered.
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_EQ(Resources::LoadSprite("Text"), nullptr);
        EXPECT_EQ(Resources::LoadTexture("Huge"), nullptr);
        EXPECT_EQ(Resources::LoadSprite("Missing"), nullptr);
    }
    // The messages carry the full path, which contains the process id, so the expected text is
    // built at run time.
    const std::string root = Assets().string();
    EXPECT_EQ(
        log.Errors(),
        (std::vector<std::string>{
            "Resources: image " + root + "/images/Text.png refused: not a PNG file (no PNG signature)",
            "Resources: image " + root +
                "/images/Huge.png refused: the image is 8000 x 8000 pixels; each side must be 1 to 4096"}))
        << "one line each, none for the missing name";
}

TEST_F(ResourceFiles, ATemplateNestedPastTheLimitIsRefusedWhole) {
    // "depth" levels of objects, each the only child of the one above: nodes of a template, or the child
    // systems of a particle system (each becomes a child object of its parent's).
    auto nested = [](int depth, const std::string& level, const std::string& leaf) {
        std::string text;
        // Opens depth - 1 levels, and the loop after the leaf closes as many. Depth 3 gives level,
        // level, leaf, "]}", "]}"; depth 1 is the leaf alone.
        for (int i = 1; i < depth; ++i)
            text += level;
        text += leaf;
        for (int i = 1; i < depth; ++i)
            text += "]}";
        return text;
    };
    auto nodes = [&](int depth) {
        return nested(depth, R"({"name": "n", "children": [)", R"({"name": "leaf"})");
    };
    auto systems = [&](int depth) { return nested(depth, R"({"rate": 1, "children": [)", R"({"rate": 1})"); };
    struct Case {
        const char* what;
        std::function<GameObject*(const std::string& name, int depth)> load;
    };
    const Case cases[] = {
        {"a template's children",
         [&](const std::string& name, int depth) {
             Write(Assets() / "templates" / (name + ".json"), nodes(depth));
             return Resources::LoadTemplate(name);
         }},
        {"a particle file's child systems",
         [&](const std::string& name, int depth) {
             Write(Assets() / "particles" / (name + ".json"), systems(depth));
             return Resources::LoadParticles(name);
         }},
        {"the child systems of a template's particle system", [&](const std::string& name, int depth) {
             const std::string system = systems(depth);
             // Cuts the closing brace off the system's text to add the type to the same object:
             // {"rate": 1} becomes {"rate": 1, "type": "ParticleSystem"}. The outermost system
             // sits on the template's root object, so the number of object levels still equals the
             // depth.
             Write(Assets() / "templates" / (name + ".json"), R"({"name": "t", "components": [)" +
                                                                  system.substr(0, system.size() - 1) +
                                                                  R"(, "type": "ParticleSystem"}]})");
             return Resources::LoadTemplate(name);
         }}};
    const int limit = Resources::c_MaxTemplateDepth;
    for (const Case& c : cases)
        for (int depth : {limit, limit + 1, 20000}) {
            SCOPED_TRACE(std::string(c.what) + ", depth " + std::to_string(depth));
            const std::string name = "Deep" + std::to_string(depth);
            // The names repeat from case to case, and the first and third cases even write the
            // same file under templates. Without clearing, a later case could be given the result
            // kept from an earlier one.
            Resources::Clear();
            LogCapture log;
            GameObject* tpl = c.load(name, depth);
            if (depth <= limit) {
                ASSERT_NE(tpl, nullptr);
                // Counts the root as one and follows the first child down to the leaf, so a tree
                // cut short at any level gives a smaller number than the depth.
                int levels = 1;
                for (GameObject* o = tpl; o->ChildCount() > 0; o = o->Children()[0].get())
                    ++levels;
                EXPECT_EQ(levels, depth);
                EXPECT_TRUE(log.Errors().empty());
            } else {
                // Nothing at all comes back past the limit, not a tree trimmed to the depth
                // allowed.
                EXPECT_EQ(tpl, nullptr);
                ASSERT_EQ(log.Errors().size(), 1u);
                EXPECT_NE(log.Errors()[0].find(name), std::string::npos) << log.Errors()[0];
            }
        }
}

// A FIFO or a folder where a resource's file should be: the load gives nothing at once (a FIFO opened to be
// read would wait for a writer for ever) and one error line names the file; a real file of each kind loads.
TEST_F(ResourceFiles, AFifoOrAFolderInAFilesPlaceIsOneErrorAndNoHang) {
    // The real sound and font are copied from the project's own assets by full path, since SetUp
    // has already moved the assets root elsewhere.
    const fs::path shipped = MEMODRAW_ASSETS_DIR;
    auto copyShipped = [](const fs::path& from) {
        // The path is captured by value because the returned function outlives the parameter it
        // came from.
        return [from](const fs::path& to) { fs::copy_file(from, to, fs::copy_options::overwrite_existing); };
    };
    auto text = [this](const char* json) { return [this, json](const fs::path& to) { Write(to, json); }; };
    // Audio state is shared by the whole process, so this output is set before any sound plays and
    // the reset at the end of the test clears it.
    Audio::SetOutput(std::make_shared<LoggingAudioOutput>());
    struct Kind {
        const char* folder;
        const char* extension;
        std::function<void(const fs::path&)> writeReal;
        Loader load;
    };
    // Sprites are left out, as their images share the folder and extension of textures. The image
    // writer passes on just the stem, "Real", because WriteImage adds the folder and extension
    // itself.
    const Kind kinds[] = {
        {"data", ".json", text("{}"), c_Loaders[0].second},
        {"settings", ".json", text("{}"), c_Loaders[1].second},
        {"templates", ".json", text(R"({"name": "T"})"), c_Loaders[4].second},
        {"particles", ".json", text(R"({"rate": 1})"), c_Loaders[5].second},
        {"images", ".png", [this](const fs::path& to) { WriteImage(to.stem().string(), 2, 2); },
         c_Loaders[2].second},
        {"sounds", ".wav", copyShipped(shipped / "sounds" / "sfx_button.wav"),
         [](const std::string& n) {
             // What Play did is judged by its effect: the sound was found if one more voice is
             // active after the call than before.
             const int before = Audio::ActiveVoices();
             Audio::Play(n);
             return Audio::ActiveVoices() > before;
         }},
        {"fonts", ".ttf", copyShipped(shipped / "fonts" / "DejaVuSans-Bold.ttf"),
         [](const std::string& n) { return Resources::LoadFont(n) != nullptr; }},
    };
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.folder);
        const fs::path folder = Assets() / k.folder;
        fs::create_directories(folder);
        k.writeReal(folder / (std::string("Real") + k.extension));
        // The owner may read and write the FIFO, so a refusal has to come from the kind of file
        // and not from its permissions.
        ASSERT_EQ(::mkfifo((folder / (std::string("Fifo") + k.extension)).c_str(), 0600), 0);
        fs::create_directory(folder / (std::string("Folder") + k.extension));

        LogCapture log;
        // The real file goes first, to show that the loader works in this folder before the two
        // refusals are judged.
        EXPECT_TRUE(k.load("Real"));
        EXPECT_TRUE(log.Errors().empty()) << ::testing::PrintToString(log.Errors());
        for (const char* name : {"Fifo", "Folder"}) {
            SCOPED_TRACE(name);
            // Emptied for each name, so that the count of one below belongs to this load alone.
            log.Clear();
            EXPECT_FALSE(k.load(name));
            ASSERT_EQ(log.Errors().size(), 1u) << ::testing::PrintToString(log.Errors());
            const std::string line = log.Errors()[0];
            // The folder is part of the text looked for, for example "images/Fifo.png", so the
            // line has to say which kind of resource it was.
            EXPECT_NE(line.find(std::string(k.folder) + "/" + name + k.extension), std::string::npos) << line;
            EXPECT_NE(line.find("not a regular file"), std::string::npos) << line;
        }
    }
    Audio::Reset();
}
