/*
 * Turns a list of name and value strings into a filled RunnerOptions, driven by a table whose rows
 * pair an option with the fronts that accept it and a setter. ParseRunnerOptions walks the
 * arguments, finds the row, picks the value and calls the setter, which checks the text and then
 * stores it or returns a message. Names that match no row are offered to the ads options, which
 * are not handed the RunnerOptions. Parsing stops at the first error, so what earlier arguments
 * set stays in the output. The help text comes from the same table.
 */
#include "RunnerOptions.h"

#include <charconv>
#include <climits>
#include <cstdlib>

#include "ads/AdsStartup.h"
#include "engine/Time.h"

namespace {

// Ranges of the numeric options (the README and --help name the same).
constexpr long long c_MaxRunFrames = 1000000; // hours of game time, as a script's longest line
constexpr long long c_MinScreenSide = 16, c_MaxScreenSide = 8192;
constexpr long long c_MaxSeed = 4294967295LL; // the random numbers take 32 bits
constexpr double c_MinFrameStep = 0.001, c_MaxFrameStep = 1;

// "--piece 0,1" and "--screen 1080x1920": two whole numbers around a separator.
bool ParsePair(const std::string& text, char separator, long long min, long long max, long long& a,
               long long& b) {
    // Splits at the first separator, so a second one lands in the right half and fails there:
    // "1x2x3" leaves "2x3", which is no whole number. An empty half, as in "1080x", fails too. The
    // first result may already be written when the second half is refused, so callers pass locals.
    const size_t at = text.find(separator);
    return at != std::string::npos && ParseWholeNumber(text.substr(0, at), min, max, a) &&
           ParseWholeNumber(text.substr(at + 1), min, max, b);
}

std::string Quoted(const std::string& value) {
    return " (got \"" + value + "\")";
}

// Like the setters below, this checks the value before it touches the options, so a refused value
// leaves them as they were.
std::string SetFrames(RunnerOptions& o, const std::string& v) {
    long long n = 0;
    if (!ParseWholeNumber(v, 0, c_MaxRunFrames, n))
        return "--frames needs a count from 0 to " + std::to_string(c_MaxRunFrames) + Quoted(v);
    o.run.frames = n;
    return {};
}

std::string SetScript(RunnerOptions& o, const std::string& v) {
    if (v.empty()) return "--script needs a file";
    o.run.script = v;
    return {};
}

std::string SetScreenshot(RunnerOptions& o, const std::string& v) {
    if (v.empty()) return "--screenshot needs a file";
    o.run.screenshot = v;
    return {};
}

std::string SetFrameStep(RunnerOptions& o, const std::string& v) {
    double dt = 0;
    if (!ParseDecimal(v, c_MinFrameStep, c_MaxFrameStep, dt))
        return "--dt needs seconds, a decimal from 0.001 to 1" + Quoted(v);
    // The range is checked on the double. Rounding to float keeps the order, so the stored step
    // still lies between 0.001f and 1.f.
    o.run.dt = float(dt);
    return {};
}

std::string SetScreen(RunnerOptions& o, const std::string& v) {
    long long w = 0, h = 0;
    if (!ParsePair(v, 'x', c_MinScreenSide, c_MaxScreenSide, w, h))
        return "--screen needs WxH, each from 16 to 8192, for example 1080x1920" + Quoted(v);
    // The run configuration and the boot options each hold the screen size; both are set here so
    // that they agree. The upper limit of 8192 makes the casts to int lossless.
    o.run.screenWidth = o.boot.screenWidth = int(w);
    o.run.screenHeight = o.boot.screenHeight = int(h);
    return {};
}

std::string SetSafeArea(RunnerOptions& o, const std::string& v) {
    long long top = 0, bottom = 0;
    if (!ParsePair(v, ',', 0, c_MaxScreenSide, top, bottom))
        return "--safe-area needs TOP,BOTTOM insets in pixels, each from 0 to 8192" + Quoted(v);
    // Top comes first: "80,40" gives 80 at the top and 40 at the bottom.
    o.boot.safeTop = int(top);
    o.boot.safeBottom = int(bottom);
    return {};
}

std::string SetScene(RunnerOptions& o, const std::string& v) {
    long long n = 0;
    if (!ParseWholeNumber(v, 0, 1, n)) return "--scene needs 0 or 1" + Quoted(v);
    o.boot.firstScene = int(n);
    return {};
}

std::string SetLevel(RunnerOptions& o, const std::string& v) {
    long long n = 0;
    // The INT_MAX bound is what makes the cast to int below lossless; a larger ID is refused, not
    // wrapped.
    if (!ParseWholeNumber(v, 0, INT_MAX, n))
        return "--level needs a level ID from 0 to " + std::to_string(INT_MAX) + Quoted(v);
    o.boot.game.level = int(n);
    return {};
}

std::string SetPiece(RunnerOptions& o, const std::string& v) {
    long long row = 0, column = 0;
    if (!ParsePair(v, ',', 0, INT_MAX, row, column))
        return "--piece needs ROW,COL, each from 0 to " + std::to_string(INT_MAX) + Quoted(v);
    o.boot.game.pieceRow = int(row);
    o.boot.game.pieceColumn = int(column);
    // Tells an explicit "0,0" apart from no --piece at all, since the row and column alone could
    // not.
    o.boot.game.hasPiece = true;
    return {};
}

std::string SetSeed(RunnerOptions& o, const std::string& v) {
    long long n = 0;
    if (!ParseWholeNumber(v, 0, c_MaxSeed, n))
        return "--seed needs a number from 0 to " + std::to_string(c_MaxSeed) + Quoted(v);
    // No cast to int here, unlike the level: seeds up to 4294967295 are beyond INT_MAX.
    o.boot.seed = n;
    return {};
}

std::string SetClock(RunnerOptions& o, const std::string& v) {
    engine::LocalDateTime t;
    // The parsed reading only proves that the text is valid and is then dropped. The text itself
    // is stored, so a clock set here is known to parse.
    if (!engine::LocalDateTime::Parse(v, t)) return "--clock needs YYYY-MM-DDTHH:MM:SS" + Quoted(v);
    o.boot.clock = v;
    return {};
}

std::string SetDataDir(RunnerOptions& o, const std::string& v) {
    if (v.empty()) return "--data-dir needs a folder";
    o.dataDir = v;
    return {};
}

std::string SetAssets(RunnerOptions& o, const std::string& v) {
    if (v.empty()) return "--assets needs a folder";
    o.assets = v;
    return {};
}

// Switches: the value is "1" on the command line; the web page's address may say 0 or false.
bool SwitchOn(const std::string& v) {
    // Anything but exactly "0" or "false" means on, including an empty value. The comparison is
    // case-sensitive, so "False" is on as well.
    return v != "0" && v != "false";
}
std::string SetHelp(RunnerOptions& o, const std::string& v) {
    o.help = SwitchOn(v);
    return {};
}
std::string SetHeadless(RunnerOptions& o, const std::string& v) {
    o.headless = SwitchOn(v);
    return {};
}
std::string SetDumpStore(RunnerOptions& o, const std::string& v) {
    o.dumpStore = SwitchOn(v);
    return {};
}
std::string SetValidate(RunnerOptions& o, const std::string& v) {
    o.validate = SwitchOn(v);
    return {};
}
std::string SetDev(RunnerOptions& o, const std::string& v) {
    o.boot.dev = SwitchOn(v);
    return {};
}

std::string SetRender(RunnerOptions& o, const std::string& v) {
    o.render = SwitchOn(v);
    return {};
}
std::string SetFullRedraw(RunnerOptions& o, const std::string& v) {
    o.fullRedraw = SwitchOn(v);
    return {};
}
std::string SetPresent(RunnerOptions& o, const std::string& v) {
    if (v != "2d" && v != "webgl") return "--present needs 2d or webgl" + Quoted(v);
    // Only the two accepted words get this far, so false means "2d", and a later "--present 2d"
    // undoes an earlier "webgl".
    o.presentWebGl = v == "webgl";
    return {};
}
std::string SetCheckDamage(RunnerOptions& o, const std::string& v) {
    long long n = 0;
    // The minimum is 1, not 0: in checkDamage 0 means no comparison, which is chosen by leaving
    // the option out.
    if (!ParseWholeNumber(v, 1, c_MaxRunFrames, n))
        return "--check-damage needs a frame interval from 1 to " + std::to_string(c_MaxRunFrames) +
               Quoted(v);
    o.checkDamage = int(n);
    return {};
}
std::string SetFrameStats(RunnerOptions& o, const std::string& v) {
    if (v.empty()) return "--frame-stats needs a file";
    o.run.frameStats = v;
    return {};
}

// clang-format off
const RunnerOption c_RunnerOptions[] = {
    {"--help", nullptr, "this text", c_FrontNative, SetHelp},
    {"--headless", nullptr, "run without a window at a fixed frame step", c_FrontNative, SetHeadless},
    {"--frames", "N", "headless without a script: run N frames, 0 to 1000000 (default 1)", c_FrontNative, SetFrames},
    {"--script", "FILE", "headless: scripted play, one JSON object a line (see README); web: its address", c_FrontBoth, SetScript},
    {"--screenshot", "FILE", "headless: write a PNG of the last frame", c_FrontNative, SetScreenshot},
    {"--dt", "SECONDS", "headless frame step, 0.001 to 1 (default 1/60)", c_FrontNative, SetFrameStep},
    {"--screen", "WxH", "screen size in pixels, 16 to 8192 each (default 1080x1920)", c_FrontNative, SetScreen},
    {"--safe-area", "TOP,BOTTOM", "screen insets of a notch and a home indicator in pixels (default 0,0)", c_FrontNative, SetSafeArea},
    {"--scene", "0|1", "first scene: 0 menu, 1 game (default 0)", c_FrontBoth, SetScene},
    {"--level", "ID", "with --scene 1: play this level", c_FrontBoth, SetLevel},
    {"--piece", "ROW,COL", "with --level: play this piece (default 0,0)", c_FrontBoth, SetPiece},
    {"--seed", "N", "seed of the random numbers, 0 to 4294967295", c_FrontBoth, SetSeed},
    {"--clock", "YYYY-MM-DDTHH:MM:SS", "local clock at start (advances with game time)", c_FrontBoth, SetClock},
    {"--data-dir", "DIR", "folder of the saved progress (default: per-user data folder)", c_FrontNative, SetDataDir},
    {"--assets", "DIR", "assets folder (default: the one installed beside the program)", c_FrontNative, SetAssets},
    {"--dump-store", nullptr, "print the saved progress, one key a line, and exit", c_FrontNative, SetDumpStore},
    {"--validate", nullptr, "check the level catalogue and its resources, and exit", c_FrontNative, SetValidate},
    {"--dev", nullptr, "development build: test ads, diagnostics", c_FrontBoth, SetDev},
    {"--render", nullptr, "headless: draw every frame as a display does (only what changed)", c_FrontNative, SetRender},
    {"--full-redraw", nullptr, "every frame redraws the whole screen (the reference for tests and benchmarks)", c_FrontBoth, SetFullRedraw},
    {"--present", "2d|webgl", "how frames reach the canvas: putImageData (default) or a WebGL 2 texture", c_FrontWeb, SetPresent},
    {"--frame-stats", "FILE", "headless, implies --render: CSV per frame: frame,cpu_us,pixels_drawn,rects", c_FrontNative, SetFrameStats},
    {"--check-damage", "N", "headless, implies --render: every Nth frame also redraw in full, status 1 if they differ", c_FrontNative, SetCheckDamage},
};
// clang-format on

const RunnerOption* FindOption(const std::string& name, RunnerFront front) {
    // The fronts are bits: c_FrontBoth is 3, so it matches native (1) and web (2) alike. A row of
    // the other front counts as not found; natively "--present" gives 2 & 1 = 0. The returned
    // pointer stays valid because the table is static.
    for (const RunnerOption& o : c_RunnerOptions)
        if (name == o.name && (o.fronts & front)) return &o;
    return nullptr;
}

} // namespace

std::span<const RunnerOption> RunnerOptionTable() {
    // The span views the static table without copying it and holds the rows of both fronts, so
    // callers that want one front must filter by the fronts field.
    return c_RunnerOptions;
}

bool ParseWholeNumber(const std::string& text, long long min, long long max, long long& out) {
    long long v = 0;
    const char* end = text.data() + text.size();
    const auto [at, ec] = std::from_chars(text.data(), end, v);
    // from_chars takes no leading space or plus sign and reports overflow through ec. It stops at
    // the first character it can't use, so at != end refuses "12x". A minus sign is read, which
    // leaves "-5" to the min check. On failure out keeps its old value.
    if (text.empty() || ec != std::errc() || at != end || v < min || v > max) return false;
    out = v;
    return true;
}

bool ParseDecimal(const std::string& text, double min, double max, double& out) {
    // The text first: strtod alone takes "nan", "inf", "1e-50" and hex floats.
    int digits = 0, points = 0;
    for (const char ch : text) {
        if (ch >= '0' && ch <= '9')
            ++digits;
        else if (ch == '.')
            ++points;
        else
            return false;
    }
    // Needing a digit refuses "" and ".", while ".5" and "5." pass. The cap of 32 digits keeps the
    // number far from overflowing a double.
    if (digits == 0 || points > 1 || digits > 32) return false;
    const double v = std::strtod(text.c_str(), nullptr);
    if (!(v >= min && v <= max)) return false;
    out = v;
    return true;
}

std::string ParseRunnerOptions(int argc, const char* const* argv, RunnerFront front, RunnerOptions& out) {
    // Starts at 1 because argv[0] is the program's name. A table option given twice is applied
    // twice, so the last one wins: "--frames 5 --frames 9" leaves 9.
    for (int i = 1; i < argc; ++i) {
        std::string name = argv[i];
        if (front == c_FrontNative && name == "-h") name = "--help";
        const RunnerOption* option = FindOption(name, front);
        // The table is asked first, so an ads option is recognised only when no row of this front
        // has its name.
        const bool ads = !option && IsAdsOption(name);
        if (!option && !ads) return "unknown option " + name + " (see --help)";
        // A switch takes no value on the command line; on the web every option comes with one.
        const bool takesValue = ads || (option && option->value) || front == c_FrontWeb;
        // Stays "1" for a switch on the native command line, which SwitchOn reads as on. In "--dev
        // --frames 3" the index does not move after --dev, so --frames is read as the next name.
        std::string value = "1";
        if (takesValue) {
            if (i + 1 >= argc) return name + " needs a value (see --help)";
            // Takes the next argument whatever it looks like and steps past it: "--script --dev"
            // names a file "--dev" and does not turn on the switch.
            value = argv[++i];
        }
        // option is null here, so this branch has to return or continue before the call through
        // option below.
        if (ads) {
            if (!ParseAdsOption(name, value))
                return name + " has no valid value (see --help)" + Quoted(value);
            continue;
        }
        // The setter's message already names the option, so it is returned as it is.
        if (std::string error = option->apply(out, value); !error.empty()) return error;
    }
    return {};
}

std::string RunnerOptionsHelp(RunnerFront front) {
    std::string text;
    for (const RunnerOption& o : c_RunnerOptions) {
        if (!(o.fronts & front)) continue;
        std::string left = std::string("  ") + o.name + (o.value ? std::string(" ") + o.value : "");
        // Pads the left column to 25 characters, or to one space past a longer entry. "  --dt
        // SECONDS" has 14 characters and grows to 25; the --clock entry has 29 and becomes 30, so
        // its help text still stands apart.
        left.resize(std::max<size_t>(left.size() + 1, 25), ' ');
        text += left + o.help + "\n";
    }
    return text + AdsOptionsHelp();
}
