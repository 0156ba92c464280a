// The runner fed hostile input: bad options, bad script lines, unwritable outputs, damaged data and asset
// folders. Each row runs the real runner and checks its exit status and message, that it neither crashed
// nor hung, and that the progress stored before the run is still there, unchanged.
//
// Adding a case is one row of c_HostileInputs. Every run gets "--headless --data-dir {data}" first (a later
// --data-dir wins). In the arguments and the script, {dir} is the row's own empty folder, {data} its data
// folder (holding a played round's progress), {script} the file holding the row's script lines, {assets}
// the shipped assets and {source} the source tree. `prepare` may change {dir} and {data} before the run;
// the files in {data} after it must be in the folder after the run, unchanged.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/ExitStatus.h"
#include "engine/Store.h"
#include "engine/render/Png.h"

namespace {

namespace fs = std::filesystem;
using namespace engine;

// One row of the table. The defaults describe a run that succeeds and leaves the progress alone,
// so a row such as "the longest frame step" gives only its name and arguments. Rows use designated
// initialisers, which must follow the order of the fields here: a field moved or inserted has to
// keep the existing rows in order. The name in `what` also becomes the test's name through
// RowName, so two rows may not differ in punctuation, spacing or capitals alone.
struct HostileInput {
    const char* what;
    std::vector<std::string> args;
    const char* script = ""; // the lines of {script}
    int status = c_ExitSuccess;
    // Searched for as plain text and not expanded, so it must not hold {dir} or another
    // placeholder. The empty default is found in every output and so checks nothing.
    const char* message = "";       // a part of the runner's output
    bool keepsProgress = true;      // false for a row that plays, and so may store what it played
    // Opened for writing but not created, so it must exist already, as /dev/full does. With it
    // set, the captured output is stderr alone and `message` has to appear there. Placeholders are
    // not expanded here either.
    const char* stdoutTo = nullptr; // a file for standard output (stderr stays captured)
    std::function<void(const fs::path& dir, const fs::path& data)> prepare = nullptr;
};

// Replaces the played round's store and leaves the folder's other files as they are. The temporary
// stream closes at the end of the statement, so the bytes are in the file before the runner
// starts.
void WriteStore(const fs::path& data, const std::string& bytes) {
    std::ofstream(data / "store.dat", std::ios::binary | std::ios::trunc) << bytes;
}

// The old store has to go first, since mkfifo fails on an existing path. Nothing writes to the
// FIFO, so a runner that simply opened it for reading would block until the hang limit kills it.
// Snapshot skips the FIFO, so the row needs another regular file in the folder to have something
// to compare.
void MakeFifoStore(const fs::path& data) {
    fs::remove(data / "store.dat");
    ::mkfifo((data / "store.dat").c_str(), 0644);
}

// Another game holding the data folder for the rest of the test run (until the next row asks).
void HoldDataFolder(const fs::path& data) {
    // Static because `prepare` returns before the runner is started: a local lock would be
    // released by then. The test process is the other game here, and the runner, a process of its
    // own, finds the folder taken.
    static engine::DataFolderLock held;
    std::string why;
    held.Acquire(data, why);
}

using Prepare = std::function<void(const fs::path& dir, const fs::path& data)>;

// A copy of the shipped assets in {dir}/assets, changed before the run.
Prepare Assets(std::function<void(const fs::path& assets)> change) {
    // The change is captured by value because the returned function sits in the table and runs
    // long after this call has ended. It gets the copy, so the shipped assets stay as they are for
    // the other rows. The row itself must pass "--assets {dir}/assets", or the runner is not
    // pointed at the changed copy.
    return [change](const fs::path& dir, const fs::path&) {
        fs::copy(MEMODRAW_ASSETS_DIR, dir / "assets", fs::copy_options::recursive);
        change(dir / "assets");
    };
}

// Binary mode keeps the text byte for byte. Besides JSON, this also puts plain text in place of an
// image, for the rows whose PNG is not one.
void WriteText(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

// Overwrites 4 bytes of a file, big-endian, at offset (or just before the first occurrence of a tag).
void PatchWord(const fs::path& file, uint32_t value, long offset, const char* beforeTag = nullptr) {
    // Opened for both reading and writing without truncation, so the bytes around the patched word
    // survive and the file is wrong in just that one place.
    std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
    if (beforeTag) {
        std::stringstream bytes;
        bytes << f.rdbuf();
        // A PNG chunk is a 4-byte length, a 4-byte type and then its data, so the word just before
        // "IDAT" is that chunk's length. The offset passed in is ignored in this case, and the tag
        // must occur in the file.
        offset = long(bytes.str().find(beforeTag)) - 4;
    }
    // Most significant byte first, the order PNG uses: 8000 is 0x1F40 and becomes the bytes 00 00
    // 1F 40.
    const char word[4] = {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
    // The seek also lets the stream turn from reading to writing after the search for the tag.
    f.seekp(offset);
    f.write(word, 4);
}

// Sets a field of the first piece of the shipped first level.
Prepare SunPiece(const char* field, nlohmann::json value) {
    // Both values are copied into the function, which runs only when its row does. `field` is
    // copied as a pointer, so it must be a string literal or something else that lives as long as
    // the table.
    return Assets([field, value](const fs::path& assets) {
        nlohmann::json level = nlohmann::json::parse(std::ifstream(assets / "data" / "level_sun.json"));
        // Index 0 is why the rows built with this expect messages that start with m_Pieces[0]. The
        // value keeps its JSON type, so -1 is written as an integer and 3e38 as a floating-point
        // number.
        level["m_Pieces"][0][field] = value;
        WriteText(assets / "data" / "level_sun.json", level.dump(2));
    });
}

// Several numbers sit just past a type's limit, so that a careless conversion would turn them into
// something acceptable. 4294967312 is 2^32 + 16 and would become a width of 16 if cut to 32 bits;
// 18446744073709551615 is 2^64 - 1 and would become -1 as a signed 64-bit count. 2147483648 is one
// more than the largest int, while 2147483647 still parses, so the row for a piece the catalogue
// lacks gets past the option check and ends with success. The same broken image gives
// c_ExitContentFault when played and c_ExitCheckFailed under --validate.
const HostileInput c_HostileInputs[] = {
    // Options.
    {.what = "an unknown option",
     .args = {"--bogus"},
     .status = c_ExitBadInput,
     .message = "unknown option --bogus"},
    {.what = "an option without its value",
     .args = {"--script"},
     .status = c_ExitBadInput,
     .message = "--script needs"},
    {.what = "a nan frame step", .args = {"--dt", "nan"}, .status = c_ExitBadInput, .message = "--dt needs"},
    {.what = "a frame step that rounds to 0",
     .args = {"--dt", "1e-50"},
     .status = c_ExitBadInput,
     .message = "--dt needs"},
    {.what = "an infinite frame step",
     .args = {"--dt", "inf"},
     .status = c_ExitBadInput,
     .message = "--dt needs"},
    {.what = "a hex frame step",
     .args = {"--dt", "0x1p-4"},
     .status = c_ExitBadInput,
     .message = "--dt needs"},
    {.what = "a frame step below a millisecond",
     .args = {"--dt", "0.0009"},
     .status = c_ExitBadInput,
     .message = "--dt needs"},
    {.what = "a frame step over a second",
     .args = {"--dt", "1.5"},
     .status = c_ExitBadInput,
     .message = "--dt needs"},
    {.what = "a negative frame step",
     .args = {"--dt", "-0.1"},
     .status = c_ExitBadInput,
     .message = "--dt needs"},
    {.what = "the longest frame step", .args = {"--dt", "1", "--frames", "2"}},
    {.what = "a level beyond an int",
     .args = {"--scene", "1", "--level", "99999999999"},
     .status = c_ExitBadInput,
     .message = "--level needs"},
    {.what = "a negative level",
     .args = {"--scene", "1", "--level", "-1"},
     .status = c_ExitBadInput,
     .message = "--level needs"},
    {.what = "a piece beyond an int",
     .args = {"--scene", "1", "--level", "1", "--piece", "2147483648,-1"},
     .status = c_ExitBadInput,
     .message = "--piece needs"},
    {.what = "a negative piece column",
     .args = {"--scene", "1", "--level", "1", "--piece", "0,-1"},
     .status = c_ExitBadInput,
     .message = "--piece needs"},
    {.what = "a piece with trailing text",
     .args = {"--scene", "1", "--level", "1", "--piece", "0,0x"},
     .status = c_ExitBadInput,
     .message = "--piece needs"},
    {.what = "a piece the catalogue lacks",
     .args = {"--scene", "1", "--level", "1", "--piece", "2147483647,2147483647"},
     .keepsProgress = false},
    {.what = "negative frames",
     .args = {"--frames", "-1"},
     .status = c_ExitBadInput,
     .message = "--frames needs"},
    {.what = "frames beyond 64 bits",
     .args = {"--frames", "99999999999999999999"},
     .status = c_ExitBadInput,
     .message = "--frames needs"},
    {.what = "a screen of no pixels",
     .args = {"--screen", "0x0"},
     .status = c_ExitBadInput,
     .message = "--screen needs"},
    {.what = "a screen beyond an int",
     .args = {"--screen", "4294967312x100"},
     .status = c_ExitBadInput,
     .message = "--screen needs"},
    {.what = "safe-area insets without a comma",
     .args = {"--safe-area", "140"},
     .status = c_ExitBadInput,
     .message = "--safe-area needs"},
    {.what = "a negative safe-area inset",
     .args = {"--safe-area", "140,-1"},
     .status = c_ExitBadInput,
     .message = "--safe-area needs"},
    {.what = "a scene that does not exist",
     .args = {"--scene", "2"},
     .status = c_ExitBadInput,
     .message = "--scene needs"},
    {.what = "a seed beyond 32 bits",
     .args = {"--seed", "4294967296"},
     .status = c_ExitBadInput,
     .message = "--seed needs"},
    {.what = "a text seed", .args = {"--seed", "abc"}, .status = c_ExitBadInput, .message = "--seed needs"},
    {.what = "a damage check every 0th frame",
     .args = {"--check-damage", "0"},
     .status = c_ExitBadInput,
     .message = "--check-damage needs"},
    {.what = "a clock of month 13",
     .args = {"--clock", "2024-13-01T00:00:00"},
     .status = c_ExitBadInput,
     .message = "--clock needs"},
    {.what = "an ads fill of nan",
     .args = {"--ads-fill", "nan"},
     .status = c_ExitBadInput,
     .message = "--ads-fill"},
    {.what = "an ads reward delay beyond a float",
     .args = {"--ads-reward-delay", "-1e300"},
     .status = c_ExitBadInput,
     .message = "--ads-reward-delay"},

    // Script lines.
    {.what = "a non-boolean optional",
     .args = {"--script", "{script}"},
     .script = R"({"tap": "Nope", "optional": "yes"})",
     .status = c_ExitBadInput,
     .message = "script line 1"},
    {.what = "a numeric optional",
     .args = {"--script", "{script}"},
     .script = "{\"wait\": 0.1}\n{\"tap\": \"Nope\", \"optional\": 1}",
     .status = c_ExitBadInput,
     .message = "script line 2: \"optional\""},
    {.what = "a line that is not JSON",
     .args = {"--script", "{script}"},
     .script = "{\"wait\": ",
     .status = c_ExitBadInput,
     .message = "script line 1: not a JSON object"},
    {.what = "a JSON array line",
     .args = {"--script", "{script}"},
     .script = "[1, 2]",
     .status = c_ExitBadInput,
     .message = "script line 1"},
    {.what = "an unknown command",
     .args = {"--script", "{script}"},
     .script = R"({"jump": 1})",
     .status = c_ExitBadInput,
     .message = "unknown command"},
    {.what = "a misspelt field",
     .args = {"--script", "{script}"},
     .script = R"({"tap": "Nope", "optinal": true})",
     .status = c_ExitBadInput,
     .message = "unknown field \"optinal\""},
    {.what = "two commands on a line",
     .args = {"--script", "{script}"},
     .script = R"({"wait": 1, "frames": 2})",
     .status = c_ExitBadInput,
     .message = "script line 1"},
    {.what = "a text wait",
     .args = {"--script", "{script}"},
     .script = R"({"wait": "1"})",
     .status = c_ExitBadInput,
     .message = "\"wait\""},
    {.what = "a wait beyond any script",
     .args = {"--script", "{script}"},
     .script = R"({"wait": 1e300})",
     .status = c_ExitBadInput,
     .message = "\"wait\""},
    {.what = "a negative wait",
     .args = {"--script", "{script}"},
     .script = R"({"wait": -1})",
     .status = c_ExitBadInput,
     .message = "\"wait\""},
    {.what = "fractional frames",
     .args = {"--script", "{script}"},
     .script = R"({"frames": 1.5})",
     .status = c_ExitBadInput,
     .message = "\"frames\""},
    {.what = "frames beyond 64 bits signed",
     .args = {"--script", "{script}"},
     .script = R"({"frames": 18446744073709551615})",
     .status = c_ExitBadInput,
     .message = "\"frames\""},
    {.what = "a point beyond a float",
     .args = {"--script", "{script}"},
     .script = R"({"down": [1e300, 0]})",
     .status = c_ExitBadInput,
     .message = "\"down\" needs a point"},
    {.what = "a point of three numbers",
     .args = {"--script", "{script}"},
     .script = R"({"move": [1, 2, 3]})",
     .status = c_ExitBadInput,
     .message = "\"move\" needs a point"},
    {.what = "a drag with a text point",
     .args = {"--script", "{script}"},
     .script = R"({"drag": [[1, 2], "x"]})",
     .status = c_ExitBadInput,
     .message = "\"drag\""},
    {.what = "an up that is not true",
     .args = {"--script", "{script}"},
     .script = R"({"up": 5})",
     .status = c_ExitBadInput,
     .message = "\"up\""},
    {.what = "a numeric tap",
     .args = {"--script", "{script}"},
     .script = R"({"tap": 3})",
     .status = c_ExitBadInput,
     .message = "\"tap\""},
    {.what = "a numeric screenshot",
     .args = {"--script", "{script}"},
     .script = R"({"screenshot": 1})",
     .status = c_ExitBadInput,
     .message = "\"screenshot\""},
    {.what = "a missing tap target",
     .args = {"--script", "{script}"},
     .script = R"({"tap": "Nope"})",
     .status = c_ExitCheckFailed,
     .message = "no active object named \"Nope\""},
    {.what = "a missing optional tap target",
     .args = {"--script", "{script}"},
     .script = R"({"tap": "Nope", "optional": true})"},
    {.what = "a folder as the script",
     .args = {"--script", "{dir}"},
     .status = c_ExitBadInput,
     .message = "cannot open script"},
    {.what = "a missing script",
     .args = {"--script", "{dir}/none.jsonl"},
     .status = c_ExitBadInput,
     .message = "cannot open script"},

    // Output files.
    {.what = "a screenshot on a full disk",
     .args = {"--screenshot", "/dev/full"},
     .status = c_ExitOutputFailed,
     .message = "No space left on device"},
    {.what = "a script's screenshot on a full disk",
     .args = {"--script", "{script}"},
     .script = R"({"screenshot": "/dev/full"})",
     .status = c_ExitOutputFailed,
     .message = "script line 1: cannot write screenshot /dev/full"},
    {.what = "a dump on a full disk",
     .args = {"--script", "{script}"},
     .script = R"({"dump": "/dev/full"})",
     .status = c_ExitOutputFailed,
     .message = "script line 1: cannot write dump /dev/full"},
    {.what = "a numeric dump",
     .args = {"--script", "{script}"},
     .script = R"({"dump": 1})",
     .status = c_ExitBadInput,
     .message = "\"dump\" needs a file name"},
    {.what = "a store dump to a full disk",
     .args = {"--dump-store"},
     .status = c_ExitOutputFailed,
     .message = "cannot write the store's dump",
     .stdoutTo = "/dev/full"},
    {.what = "a validation report to a full disk",
     .args = {"--validate"},
     .status = c_ExitOutputFailed,
     .message = "cannot write the validation report",
     .stdoutTo = "/dev/full"},
    {.what = "a screenshot into a missing folder",
     .args = {"--screenshot", "{dir}/no/shot.png"},
     .status = c_ExitOutputFailed,
     .message = "cannot write screenshot"},
    {.what = "frame stats on a full disk",
     .args = {"--frame-stats", "/dev/full", "--frames", "3"},
     .status = c_ExitOutputFailed,
     .message = "cannot write frame stats /dev/full"},
    {.what = "frame stats into a missing folder",
     .args = {"--frame-stats", "{dir}/no/stats.csv"},
     .status = c_ExitOutputFailed,
     .message = "cannot write frame stats"},

    // The store. A damaged or special file is kept aside when the game plays (so store.dat is no longer
    // there), and stays where it is when --dump-store only reads; a newer version's store is never written.
    {.what = "a damaged store",
     .args = {"--frames", "2"},
     .message = "kept it as",
     .keepsProgress = false,
     .prepare = [](const fs::path&,
                   const fs::path& data) { WriteStore(data, "MEMODRAW_STORE 1\nEND\t9\n"); }},
    {.what = "a damaged store dumped",
     .args = {"--dump-store"},
     .message = "left it as it is",
     .prepare = [](const fs::path&, const fs::path& data) { WriteStore(data, "not a store"); }},
    {.what = "a FIFO as the store",
     .args = {"--frames", "2"},
     .message = "not a regular file); kept it as",
     .keepsProgress = false,
     .prepare = [](const fs::path&, const fs::path& data) { MakeFifoStore(data); }},
    {.what = "a FIFO as the store dumped",
     .args = {"--dump-store"},
     .message = "not a regular file); left it as it is",
     .prepare = [](const fs::path&, const fs::path& data) { MakeFifoStore(data); }},
    {.what = "a store linked to dev zero",
     .args = {"--frames", "2"},
     .message = "not a regular file); kept it as",
     .keepsProgress = false,
     .prepare =
         [](const fs::path&, const fs::path& data) {
             // The store is removed first because a symlink cannot be created over an existing
             // file. /dev/zero has no end, so reading it through to the end would never finish;
             // the runner has to look at the kind of file before it reads.
             fs::remove(data / "store.dat");
             fs::create_symlink("/dev/zero", data / "store.dat");
         }},
    {.what = "a huge store",
     .args = {"--frames", "2"},
     .message = "larger than the limit",
     .keepsProgress = false,
     .prepare =
         [](const fs::path&, const fs::path& data) {
             // Sparse: the size is what counts.
             fs::resize_file(data / "store.dat", (size_t(64) << 20) + 1);
         }},
    {.what = "a store of a newer version",
     .args = {"--scene", "1", "--level", "1", "--frames", "60"},
     .message = "saved by a newer version of the game",
     .prepare = [](const fs::path&,
                   const fs::path& data) { WriteStore(data, "MEMODRAW_STORE 3\nnew things\n"); }},
    {.what = "a second instance on the data folder",
     .args = {"--frames", "2"},
     .status = c_ExitDataFolderInUse,
     .message = "is in use by another running copy of the game",
     .prepare = [](const fs::path&, const fs::path& data) { HoldDataFolder(data); }},
    {.what = "a store dumped beside a running game",
     .args = {"--dump-store"},
     .message = "GAMES_PLAYED\tint\t",
     .prepare = [](const fs::path&, const fs::path& data) { HoldDataFolder(data); }},
    // Asset folders: play is refused at start-up, --validate reports the same line.
    {.what = "a missing control image",
     .args = {"--assets", "{dir}/assets"},
     .status = c_ExitContentFault,
     .message = "m_Pieces[0] (row 0, column 0): control image \"sun_0_0\" not found (images/sun_0_0.png)",
     .prepare = Assets([](const fs::path& a) { fs::remove(a / "images" / "sun_0_0.png"); })},
    {.what = "a control image that is text",
     .args = {"--assets", "{dir}/assets"},
     .status = c_ExitContentFault,
     .message = "control image \"sun_0_0\" (images/sun_0_0.png) cannot be used: not a PNG file",
     .prepare = Assets([](const fs::path& a) { WriteText(a / "images" / "sun_0_0.png", "Catalogue OK"); })},
    {.what = "a control image that is text, validated",
     .args = {"--assets", "{dir}/assets", "--validate"},
     .status = c_ExitCheckFailed,
     .message = "control image \"sun_0_0\" (images/sun_0_0.png) cannot be used: not a PNG file",
     .prepare = Assets([](const fs::path& a) { WriteText(a / "images" / "sun_0_0.png", "Catalogue OK"); })},
    {.what = "a control image without a shape",
     .args = {"--assets", "{dir}/assets"},
     .status = c_ExitContentFault,
     .message = "control image \"sun_0_0\" (images/sun_0_0.png) has no shape pixel",
     .prepare = Assets([](const fs::path& a) {
         // 512 x 512 pixels of 4 bytes each, all 0 and so fully transparent. WritePng makes a
         // well-formed image of them, so the row gets past the PNG checks and is refused for its
         // missing shape.
         const std::vector<uint8_t> clear(512 * 512 * 4, 0);
         engine::WritePng((a / "images" / "sun_0_0.png").string(), 512, 512, clear.data());
     })},
    {.what = "a control image whose header claims 8000 x 8000",
     .args = {"--assets", "{dir}/assets"},
     .status = c_ExitContentFault,
     .message = "the image is 8000 x 8000 pixels; each side must be 1 to 4096",
     .prepare = Assets([](const fs::path& a) {
         // A PNG starts with an 8-byte signature, then the header chunk's 4-byte length and 4-byte
         // type, so the width is at offset 16 and the height at 20. The chunk's checksum is not
         // updated, yet the row expects the message about the size: the runner must report that
         // one first.
         PatchWord(a / "images" / "sun_0_0.png", 8000, 16);
         PatchWord(a / "images" / "sun_0_0.png", 8000, 20);
     })},
    {.what = "a control image whose data claims 1 GB",
     .args = {"--assets", "{dir}/assets"},
     .status = c_ExitContentFault,
     .message = "chunk IDAT claims 1170000000 bytes, but only",
     .prepare =
         Assets([](const fs::path& a) { PatchWord(a / "images" / "sun_0_0.png", 1170000000, 0, "IDAT"); })},
    {.what = "a zoning of four patterns",
     .args = {"--assets", "{dir}/assets"},
     .status = c_ExitContentFault,
     .message = "data/zoning_sun.json: level 1 (level_sun): m_Patterns: holds 4 patterns, but a round has 3",
     .prepare = Assets([](const fs::path& a) {
         // Replaces the whole zoning file. The four entries are alike, so the row turns on their
         // count, 4 where a round has 3.
         WriteText(a / "data" / "zoning_sun.json",
                   R"({"m_Patterns": [{"m_PatternName": "dots"}, {"m_PatternName": "dots"},
                                      {"m_PatternName": "dots"}, {"m_PatternName": "dots"}]})");
     })},
    {.what = "a negative memorising time",
     .args = {"--assets", "{dir}/assets"},
     .status = c_ExitContentFault,
     .message = "m_Pieces[0].m_MemorizeTime: -1 is outside 0 to 60 seconds",
     .prepare = SunPiece("m_MemorizeTime", -1)},
    {.what = "an endless memorising time",
     .args = {"--assets", "{dir}/assets", "--scene", "1", "--level", "1"},
     .status = c_ExitContentFault,
     .message = "m_Pieces[0].m_MemorizeTime: 2147483647 is outside 0 to 60 seconds",
     .prepare = SunPiece("m_MemorizeTime", 2147483647)},
    {.what = "an ink limit of 3e38",
     .args = {"--assets", "{dir}/assets"},
     .status = c_ExitContentFault,
     .message = "m_Pieces[0].m_ScratchLimit: 3e+38 is above 100",
     .prepare = SunPiece("m_ScratchLimit", 3e38)},
};

// Works on its own copy of the text: "{dir}/none.jsonl" becomes the row's folder followed by
// "/none.jsonl". Braces that belong to a script's JSON stay, since only the complete names are
// matched.
std::string Expand(std::string text, const std::map<std::string, std::string>& names) {
    // The search goes on behind the inserted value, so a value that held its own name could not
    // make the loop endless. The names are replaced one after another in the map's order, so a
    // value must not contain a name that comes later.
    for (const auto& [name, value] : names)
        for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + value.size()))
            text.replace(at, name.size(), value);
    return text;
}

// Every file under a folder with its contents.
std::map<std::string, std::string> Snapshot(const fs::path& folder) {
    // Keyed by the path relative to the folder, so that two snapshots of the same folder can be
    // matched file by file.
    std::map<std::string, std::string> files;
    std::error_code ec;
    // The error_code forms are used so that a folder that cannot be read ends the walk instead of
    // throwing. A missing folder gives an empty map, which the test rejects for the state before
    // the run.
    for (auto it = fs::recursive_directory_iterator(folder, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        // Needed for more than folders: the check follows symlinks, so a store linked to /dev/zero
        // counts as a device and is skipped. Reading it, or a FIFO without a writer, would hang
        // the test itself before the runner starts.
        if (!it->is_regular_file()) continue;
        std::ifstream in(it->path(), std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        files[fs::relative(it->path(), folder).string()] = bytes.str();
    }
    return files;
}

// Rows are named by what they hold (in test names and failures), not by their bytes.
void PrintTo(const HostileInput& c, std::ostream* out) {
    *out << c.what;
}

// How a run ended. `status` means something only when `exited` is true and is -1 otherwise;
// `signal` is 0 unless a signal ended the run. The defaults also stand for a runner that could not
// be started because fork failed.
struct RunResult {
    bool exited = false, hung = false;
    int status = -1, signal = 0;
    std::string output;
};

// Runs the runner in folder with args, its output (stdout and stderr) captured; kills it after the limit.
RunResult RunRunner(const std::vector<std::string>& args, const fs::path& folder,
                    const char* stdoutTo = nullptr) {
    // Generous: only a hang, never a slow sanitizer build on a busy machine, reaches it.
    constexpr auto c_HangLimit = std::chrono::seconds(60);
    // A file rather than a pipe, so nobody has to drain it during the wait: a full pipe would
    // block the runner and look like a hang. It lies beside the data folder, not in it, so
    // Snapshot does not see it.
    const fs::path outputFile = folder / "runner-output.txt";
    std::vector<std::string> all = {MEMODRAW_RUNNER};
    all.insert(all.end(), args.begin(), args.end());
    // The pointers lead into the strings of `all`, which must not change from here on. The list is
    // finished before the fork, so the child only has to make system calls, and execv needs the
    // null pointer at its end.
    std::vector<char*> argv;
    for (std::string& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    RunResult r;
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Child process from here. Both files are opened before the change of folder, which makes
        // relative names used by the runner land in the row's own folder.
        const int fd = ::open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int out = stdoutTo ? ::open(stdoutTo, O_WRONLY) : fd;
        // _exit instead of exit, here and after a failed execv, so the child neither flushes
        // output buffers copied from the test process nor runs its exit handlers. The parent then
        // sees status 127.
        if (fd < 0 || out < 0 || ::chdir(folder.c_str()) != 0) ::_exit(127);
        ::dup2(out, 1);
        ::dup2(fd, 2);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    // Without a child there is nothing to wait for. `exited` is still false and `status` -1, so
    // the caller's checks fail.
    if (pid < 0) return r;
    int wstatus = 0;
    const auto start = std::chrono::steady_clock::now();
    // With WNOHANG, waitpid returns 0 while the runner is still going and its pid once it has
    // ended. Polling like this, with a short sleep, is what makes the time limit possible; a plain
    // waitpid would hang along with the runner.
    while (::waitpid(pid, &wstatus, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() - start > c_HangLimit) {
            // After the kill, a blocking waitpid collects the child so that no zombie stays
            // behind, and fills wstatus with the signal.
            r.hung = true;
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &wstatus, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // A runner that ended by itself between the last poll and the kill still counts as hung, not
    // as exited.
    r.exited = !r.hung && WIFEXITED(wstatus);
    r.status = r.exited ? WEXITSTATUS(wstatus) : -1;
    r.signal = WIFSIGNALED(wstatus) ? WTERMSIG(wstatus) : 0;
    // Read only after the child has ended, so the text is complete.
    std::ifstream in(outputFile);
    std::stringstream text;
    text << in.rdbuf();
    r.output = text.str();
    return r;
}

// Runs the table's rows. The rows share s_Root, whose baseline they only copy from, so one row's
// damage does not reach the next and the rows can run in any order or alone.
class HostileInputTest : public ::testing::TestWithParam<HostileInput> {
  public:
    // One played round's progress, made once, copied into every row's data folder.
    static void SetUpTestSuite() {
        // The process id keeps two test processes running at the same time out of each other's
        // folders.
        s_Root = fs::temp_directory_path() / ("memodraw-hostile-" + std::to_string(::getpid()));
        fs::remove_all(s_Root);
        fs::create_directories(s_Root / "baseline");
        // The demo round without its screenshots, which would only cost time here.
        std::ifstream demo(std::string(MEMODRAW_SOURCE_DIR) + "/scripts/round-demo.jsonl");
        // Closed by hand below: the stream is still in scope while the runner reads the file, and
        // lines left in its buffer would be missing from the script.
        std::ofstream round(s_Root / "baseline" / "round.jsonl");
        for (std::string line; std::getline(demo, line);)
            if (line.find("\"screenshot\"") == std::string::npos) round << line << "\n";
        round.close();
        // The fixed seed makes the baseline round repeatable. The round has to succeed, since its
        // data folder is what the rows start from and compare with.
        const RunResult r = RunRunner({"--headless", "--scene", "1", "--level", "1", "--seed", "1",
                                       "--script", (s_Root / "baseline" / "round.jsonl").string(),
                                       "--data-dir", (s_Root / "baseline" / "data").string()},
                                      s_Root / "baseline");
        ASSERT_EQ(r.status, 0) << r.output;
    }
    static void TearDownTestSuite() { fs::remove_all(s_Root); }

    static inline fs::path s_Root;
};

// Copies the baseline, writes the script, lets `prepare` do its damage, takes a snapshot, runs the
// runner, and then compares first how it ended and then what is left in the data folder.
TEST_P(HostileInputTest, TheRunnerRefusesItCleanly) {
    const HostileInput& c = GetParam();
    // A parameterised test's name contains a slash, as in
    // "TheRunnerRefusesItCleanly/AnUnknownOption", so this path is two levels deep under s_Root
    // and create_directories has to make both.
    const fs::path dir =
        s_Root / ("case-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path data = dir / "data";
    fs::copy(s_Root / "baseline" / "data", data, fs::copy_options::recursive);
    fs::remove(data / "analytics.jsonl"); // a log the run may append to, not progress
    const std::map<std::string, std::string> names = {
        {"{dir}", dir.string()},
        {"{data}", data.string()},
        {"{script}", (dir / "script.jsonl").string()},
        {"{assets}", MEMODRAW_ASSETS_DIR},
        {"{source}", MEMODRAW_SOURCE_DIR},
    };
    // Written for each row, even one without script lines, so {script} always names an existing
    // file. It comes before `prepare`, which may therefore change it.
    std::ofstream(dir / "script.jsonl") << Expand(c.script, names) << "\n";
    if (c.prepare) c.prepare(dir, data);
    // Taken after `prepare`, so the damaged state is what must survive: in the row "a damaged
    // store dumped", store.dat must still read "not a store" after the run.
    const std::map<std::string, std::string> before = Snapshot(data);
    // With an empty snapshot the comparison at the end would pass without checking anything.
    ASSERT_FALSE(before.empty());

    std::vector<std::string> args = {"--headless", "--data-dir", data.string()};
    // Each argument is expanded on its own and handed to execv directly, without a shell, so
    // spaces or quotes in a path need no escaping.
    for (const std::string& a : c.args)
        args.push_back(Expand(a, names));
    const RunResult r = RunRunner(args, dir, c.stdoutTo);

    EXPECT_FALSE(r.hung) << "no end within the hang limit";
    // A run ended by a signal or by the hang limit has no exit status to compare, so the row stops
    // here and shows the output.
    ASSERT_TRUE(r.exited) << "ended by signal " << r.signal << "\n" << r.output;
    EXPECT_EQ(r.status, c.status) << r.output;
    EXPECT_NE(r.output.find(c.message), std::string::npos) << "no \"" << c.message << "\" in:\n" << r.output;
    // Looked for apart from the status, because a run that reports one of these may still end with
    // the number the row expects.
    for (const char* crash : {"Sanitizer", "runtime error:", "terminate called"})
        EXPECT_EQ(r.output.find(crash), std::string::npos) << r.output;
    // These rows may rewrite or move the store, so nothing is compared. Their folder stays until
    // TearDownTestSuite removes s_Root.
    if (!c.keepsProgress) return;
    const std::map<std::string, std::string> after = Snapshot(data);
    // Goes through the files from before the run only, so the runner may add new ones, such as a
    // fresh analytics log, but may not lose or alter those that were there.
    for (const auto& [name, bytes] : before) {
        const auto it = after.find(name);
        ASSERT_NE(it, after.end()) << name << " is gone";
        // Compared inside EXPECT_TRUE so that a failure prints the file's name and not the
        // contents of both versions.
        EXPECT_TRUE(it->second == bytes) << name << " changed";
    }
    fs::remove_all(dir);
}

// Builds the name from letters and digits alone, since the test framework does not accept spaces
// or punctuation, and starts a new capital after each gap. "a script's screenshot on a full disk"
// becomes "AScriptSScreenshotOnAFullDisk": the apostrophe is a gap too.
std::string RowName(const ::testing::TestParamInfo<HostileInput>& info) {
    std::string name;
    bool upper = true;
    for (const char ch : std::string(info.param.what)) {
        // The cast matters because isalnum and toupper are undefined for negative values, which a
        // plain char can hold.
        if (std::isalnum(static_cast<unsigned char>(ch))) {
            name += upper ? char(std::toupper(static_cast<unsigned char>(ch))) : ch;
            upper = false;
        } else {
            upper = true;
        }
    }
    return name;
}

// Makes one test for each row, so a single row can be picked with the filter
// "Runner/HostileInputTest.TheRunnerRefusesItCleanly/AnUnknownOption". The names must be unique,
// or the framework refuses the suite.
INSTANTIATE_TEST_SUITE_P(Runner, HostileInputTest, ::testing::ValuesIn(c_HostileInputs), RowName);

} // namespace
