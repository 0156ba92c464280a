/*
 * Turns a level catalogue and its picture sources into a full set of asset files held in memory,
 * then brings a folder into line with that set. Build loads and validates the catalogue, works out
 * the star price of each piece in one serial pass, then renders the levels in parallel while the
 * shared art is made on the calling thread. Level jobs fill slots of their own that are merged
 * into m_Files once all have finished, so the map needs no lock. Write needs a successful Build
 * before it and uses the manifest already in the folder to find files that are no longer made.
 */
#include "ContentBuilder.h"

#include "ArtKit.h"
#include "BackgroundArt.h"
#include "FinalTemplate.h"
#include "JsonText.h"
#include "PatternArt.h"
#include "Picture.h"
#include "PngWriter.h"
#include "SoundArt.h"
#include "UiArt.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <future>
#include <set>
#include <sstream>

namespace content {

using nlohmann::ordered_json;
namespace fs = std::filesystem;

namespace {
// Both limits are inclusive fractions of a cell's pixels. The error text in BuildLevel spells them
// out as 10% to 80%, so change it together with them.
constexpr double c_MinCoverage = 0.10;
constexpr double c_MaxCoverage = 0.80;
// 26 is the smallest alpha that qualifies: 26 / 255 is 0.102, while 25 / 255 is 0.098.
constexpr int c_ShapeAlpha = 26; // alpha / 255 >= 0.1 is shape

std::string Dump(const ordered_json& j) {
    return JsonText::Format(j);
}

// Rounds tuning values so the JSON shows them as authored (no float noise).
double Tidy(double v) {
    // Keeps four decimals, so 0.30000000000000004 becomes 0.3.
    return std::round(v * 10000.0) / 10000.0;
}

// Names both the level's data file and its entries in the lists that BuildShared writes; the two
// must agree for a listed level to match its file.
std::string LevelAsset(const std::string& picture) {
    return "level_" + picture;
}

// A single value serves all pieces; otherwise i is the row-major piece index. BuildLevel checks
// the list sizes first, and without that check values[i] could run past the end.
template <class T> T PieceValue(const std::vector<T>& values, size_t i) {
    return values.size() == 1 ? values[0] : values[i];
}

// Flat paper with a few large rounded blobs and confetti behind the final picture. Flat colours keep the
// PNG files small.
Raster FinalBackdrop(int w, int h, const Color& paper, const Color& backdrop, uint32_t seed) {
    // The seed drives every random choice below, so adding, removing or moving a draw changes all
    // that follow it. Braces evaluate x before y on every compiler, which keeps the order of draws
    // fixed.
    Raster r(w, h);
    r.Clear(paper);
    ArtKit::Random rnd(seed);
    Color blob = paper.Mix(backdrop, 0.55);
    for (int i = 0; i < 3; ++i) {
        Vec2 c{rnd.Range(0, w), rnd.Range(0, h)};
        r.Fill(Path::Circle(c, rnd.Range(0.18, 0.3) * std::min(w, h) + 40), blob);
    }
    // Confetti grows with the area: 600 x 400 pixels give 240000 / 9000 = 26 pieces, and a picture
    // under 9000 pixels gets none.
    int count = w * h / 9000;
    for (int i = 0; i < count; ++i) {
        Vec2 c{rnd.Range(0, w), rnd.Range(0, h)};
        double s = rnd.Range(3, 7);
        Color col = (i % 3 == 0) ? Color::Rgb(0xffffff) : backdrop;
        if (i % 4 == 1)
            r.Fill(Path::Star(c, s * 1.6, s * 0.7, 4, rnd.Range(0, 45), 0.5), col);
        else
            r.Fill(Path::Circle(c, s), col);
    }
    return r;
}
} // namespace

// Stops at the first problem. Each "return error = text, false" uses the comma operator: it stores
// the message, then returns false.
bool ContentBuilder::Validate(const CatalogueSource& src, std::string& error) const {
    std::set<int> ids;
    std::set<std::string> pictures;
    bool anyOnboarding = false, anyRegular = false;
    for (const CatalogueSource::Level& l : src.levels) {
        std::string where = "level " + std::to_string(l.id) + " (" + l.picture + ")";
        if (!ids.insert(l.id).second) return error = where + ": the ID is used twice", false;
        if (!pictures.insert(l.picture).second) return error = where + ": the picture is used twice", false;
        if (l.patterns.empty() || l.patterns.size() > 3)
            return error = where + ": needs 1 to 3 patterns", false;
        for (const std::string& p : l.patterns)
            if (!PatternArt::Has(p)) return error = where + ": unknown pattern \"" + p + "\"", false;
        if (!BackgroundArt::Has(l.background))
            return error = where + ": unknown background \"" + l.background + "\"", false;
        if (l.onboarding) {
            // Once a regular level has been seen, an onboarding level is an error: onboarding,
            // regular, onboarding fails at the third.
            if (anyRegular) return error = where + ": onboarding levels come first in the catalogue", false;
            anyOnboarding = true;
        } else {
            anyRegular = true;
        }
    }
    // An empty catalogue fails here too, since neither flag was set.
    if (!anyOnboarding || !anyRegular)
        return error = "the catalogue needs onboarding and regular levels", false;
    // The exact ratio becomes BuildLevel's downsampling factor, for example 512 / 128 = 4. The
    // sign checks come first so that the modulo never divides by zero.
    if (src.controlSize <= 0 || src.thumbnailSize <= 0 || src.controlSize % src.thumbnailSize != 0)
        return error = "controlSize must be a multiple of thumbnailSize", false;
    return true;
}

// Runs on a thread of its own beside the other levels and BuildShared, so it may write only to
// files, summary and error, and must not touch m_Files or m_Levels. After a failure, files may be
// partly filled; Build then drops it.
bool ContentBuilder::BuildLevel(const CatalogueSource& src, const CatalogueSource::Level& level,
                                const fs::path& sources, const std::vector<int>& unlocks, Files& files,
                                LevelSummary& summary, std::string& error) const {
    std::string where = "level " + std::to_string(level.id) + " (" + level.picture + ")";
    std::optional<Picture> pic =
        Picture::Load(sources / "pictures" / (level.picture + ".json"), src.controlSize / 100.0, error);
    if (!pic) return false;
    // Output names are built from the catalogue's name, so the picture file has to carry the same
    // one.
    if (pic->Name() != level.picture)
        return error = where + ": the picture file names \"" + pic->Name() + "\"", false;
    int cols = pic->Columns(), rows = pic->Rows();
    size_t count = static_cast<size_t>(cols * rows);
    // A 3 x 2 grid accepts lists of 1 or 6 values; an empty list is refused. PieceValue relies on
    // this.
    auto sized = [&](size_t n) { return n == 1 || n == count; };
    if (!sized(level.memorize.size()) || !sized(level.ink.size()))
        return error = where + ": \"memorize\" and \"ink\" need one value or one per piece", false;
    for (int m : level.memorize)
        if (m < 1) return error = where + ": memorising times are at least 1 second", false;
    for (auto [r, c] : level.review)
        if (r < 0 || c < 0 || r >= rows || c >= cols)
            return error = where + ": review piece outside the grid", false;

    const int cs = src.controlSize, ts = src.thumbnailSize;
    Raster picture = pic->Render(cs);
    // The backdrop is made at thumbnail scale, cols * ts by rows * ts, which is the size the
    // picture has after dividing by cs / ts. The level ID feeds the seed, so a level's confetti
    // stays the same from run to run.
    Raster finalPicture = FinalBackdrop(cols * ts, rows * ts, pic->Paper(), pic->Backdrop(),
                                        static_cast<uint32_t>(level.id * 7919));
    finalPicture.DrawOver(picture.Downsampled(cs / ts), 0, 0);

    ordered_json pieces = ordered_json::array();
    // Filled by position, so the order must follow the members of LevelSummary. This has to
    // precede the loop, because the assignment empties the coverage list that the loop appends to.
    summary = {level.id, level.picture, cols, rows, level.onboarding, level.patterns, {}, {}};
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            // Row-major index shared by unlocks, memorize, ink and the summary's coverage. With 3
            // columns, row 1, column 2 is 1 * 3 + 2 = 5.
            size_t i = static_cast<size_t>(r * cols + c);
            // Cut from the bare picture, not from finalPicture, so that paper and confetti do not
            // count as shape.
            Raster control = picture.Crop(c * cs, r * cs, cs, cs);
            double coverage = static_cast<double>(control.CountAlphaAtLeast(c_ShapeAlpha)) / (cs * cs);
            summary.coverage.push_back(coverage);
            if (coverage < c_MinCoverage || coverage > c_MaxCoverage) {
                std::ostringstream msg;
                // Rounds to a tenth of a percent: 0.0876 gives 88 / 10 = 8.8%.
                msg << where << ": piece " << r << "_" << c << " covers " << std::round(coverage * 1000) / 10
                    << "% of its cell (10% to 80% allowed)";
                error = msg.str();
                return false;
            }
            std::string base = level.picture + "_" + std::to_string(r) + "_" + std::to_string(c);
            files["images/" + base + ".png"] = PngWriter::Encode(control);
            // Unlike the control image, the thumbnail is cut from the final picture and so
            // includes the backdrop.
            files["images/" + base + "_thumbnail.png"] =
                PngWriter::Encode(finalPicture.Crop(c * ts, r * ts, ts, ts));
            bool review = std::find(level.review.begin(), level.review.end(), std::pair<int, int>{r, c}) !=
                          level.review.end();
            // The JSON library reads a brace list of pairs that start with a string as an object,
            // and {r, c}, which starts with a number, as an array.
            pieces.push_back({{"m_PieceIndex", {r, c}},
                              {"m_StarsToUnlock", unlocks[i]},
                              {"m_MemorizeTime", PieceValue(level.memorize, i)},
                              {"m_ScratchLimit", Tidy(PieceValue(level.ink, i))},
                              {"m_RequestReview", review}});
        }
    files["images/" + level.picture + "_final.png"] = PngWriter::Encode(finalPicture);
    files["templates/" + level.picture + ".json"] =
        Dump(FinalTemplate::Make(level.picture, level.picture + "_final", cols * ts, rows * ts));

    ordered_json zoning = {{"m_Patterns", ordered_json::array()}};
    for (const std::string& p : level.patterns)
        zoning["m_Patterns"].push_back({{"m_PatternName", p}});
    files["data/zoning_" + level.picture + ".json"] = Dump(zoning);
    // m_ImageSize is columns first while m_PieceIndex is row first: a picture 3 wide and 2 high
    // has size [3, 2] and its last piece is [1, 2].
    files["data/" + LevelAsset(level.picture) + ".json"] = Dump({{"m_ID", level.id},
                                                                 {"m_ImageName", level.picture},
                                                                 {"m_ImageSize", {cols, rows}},
                                                                 {"m_ZoningData", "zoning_" + level.picture},
                                                                 {"m_Background", level.background},
                                                                 {"m_Pieces", pieces}});
    // Moved only now, because the thumbnails and the encoded final image above still needed the
    // pixels.
    summary.finalPicture = std::move(finalPicture);
    return true;
}

// Writes straight into m_Files while the level jobs are running, which works because they fill
// only their own maps. Levels are listed in catalogue order.
void ContentBuilder::BuildShared(const CatalogueSource& src) {
    ordered_json all = {{"m_AllLevels", ordered_json::array()}};
    ordered_json onboarding = ordered_json::array();
    for (const CatalogueSource::Level& l : src.levels) {
        all["m_AllLevels"].push_back(LevelAsset(l.picture));
        if (l.onboarding) onboarding.push_back(LevelAsset(l.picture));
    }
    m_Files["data/AllLevelsData.json"] = Dump(all);
    m_Files["data/GameConfig.json"] = Dump({{"m_Threshold3Stars", Tidy(src.threshold3)},
                                            {"m_Threshold2Stars", Tidy(src.threshold2)},
                                            {"m_Threshold1Star", Tidy(src.threshold1)},
                                            {"m_MatchIgnorePercentage", Tidy(src.matchIgnore)},
                                            {"m_MistakesIgnorePercentage", Tidy(src.mistakesIgnore)},
                                            {"m_OnboardingLevels", onboarding}});
    for (const std::string& p : PatternArt::Names()) {
        m_Files["images/pattern_" + p + ".png"] = PngWriter::Encode(PatternArt::Render(p));
        m_Files["particles/FX_brush_" + p + ".json"] = Dump(PatternArt::Particles(p));
    }
    // The hidden pattern gets an image here but no brush particles.
    m_Files["images/pattern_hidden.png"] = PngWriter::Encode(PatternArt::Render("hidden"));
    for (const std::string& b : BackgroundArt::Names())
        m_Files["images/" + b + ".png"] = PngWriter::Encode(BackgroundArt::Render(b));
    for (const SoundArt::Sound& sound : SoundArt::All())
        m_Files["sounds/" + sound.name + ".wav"] = sound.wav;
    for (const UiArt::Piece& piece : UiArt::All()) {
        m_Files["images/" + piece.name + ".png"] = PngWriter::Encode(piece.image);
        // The JSON file beside an image is written only for pieces that have a border, in the
        // order left, bottom, right, top.
        if (piece.border) {
            const auto& b = *piece.border;
            m_Files["images/" + piece.name + ".json"] = Dump({{"border", {b[0], b[1], b[2], b[3]}}});
        }
    }
}

// Output and Levels are meaningful only after this returns true; a failed run can leave shared
// files in m_Files. Exceptions, including those thrown inside a level job, pass to the caller.
bool ContentBuilder::Build(const fs::path& sources, std::ostream& log, std::string& error) {
    m_Files.clear();
    m_Levels.clear();
    std::optional<CatalogueSource> src = CatalogueSource::Load(sources / "catalogue.json", error);
    if (!src || !Validate(*src, error)) return false;

    // Stars to unlock, by position among the regular pieces; onboarding pieces are always open.
    std::vector<std::vector<int>> unlocks(src->levels.size());
    // Counts on across levels, so a level's prices depend on the piece counts of those before it.
    // After a first regular level of 2 x 2 (positions 0 to 3), the next starts at 4. That is why
    // this pass is serial and comes before rendering.
    int regular = 0;
    for (size_t li = 0; li < src->levels.size(); ++li) {
        const CatalogueSource::Level& l = src->levels[li];
        std::string perr;
        std::optional<Picture> pic = Picture::Load(sources / "pictures" / (l.picture + ".json"), 1.0, perr);
        if (!pic) return error = perr, false;
        for (int i = 0; i < pic->Columns() * pic->Rows(); ++i)
            unlocks[li].push_back(l.onboarding ? 0 : src->StarsToUnlock(regular++));
    }

    // A player who earns 2 stars on every piece as soon as it opens must open them all.
    {
        std::vector<int> needs;
        for (const auto& l : unlocks)
            needs.insert(needs.end(), l.begin(), l.end());
        // Cheapest first: if the next cheapest piece is out of reach, so are all later ones. Needs
        // of 0, 0, 3 pass, as two pieces earn 4 stars; 0, 0, 5 stalls at 4.
        std::sort(needs.begin(), needs.end());
        int stars = 0;
        for (int need : needs) {
            if (need > stars) return error = "unlocking stalls at " + std::to_string(stars) + " stars", false;
            stars += 2;
        }
    }

    // Levels are independent: render them side by side.
    std::vector<Files> files(src->levels.size());
    std::vector<LevelSummary> summaries(src->levels.size());
    std::vector<std::string> errors(src->levels.size());
    // Declared after everything the jobs refer to, so it is destroyed first. A future from
    // std::async waits in its destructor, which keeps that data alive for running jobs even when
    // an exception leaves this function.
    std::vector<std::future<bool>> jobs;
    for (size_t li = 0; li < src->levels.size(); ++li)
        jobs.push_back(std::async(std::launch::async, [&, li] {
            return BuildLevel(*src, src->levels[li], sources, unlocks[li], files[li], summaries[li],
                              errors[li]);
        }));
    BuildShared(*src);
    bool ok = true;
    // Collects every job, even after a failure. The error reported is that of the first failing
    // level in catalogue order, whichever thread ended first.
    for (size_t li = 0; li < jobs.size(); ++li) {
        if (!jobs[li].get()) {
            if (ok) error = errors[li];
            ok = false;
        }
    }
    if (!ok) return false;
    for (size_t li = 0; li < files.size(); ++li) {
        m_Files.insert(files[li].begin(), files[li].end());
        const LevelSummary& s = summaries[li];
        log << "level " << s.id << " " << s.picture << " " << s.columns << "x" << s.rows << " coverage";
        for (double c : s.coverage)
            log << " " << static_cast<int>(std::round(c * 100)) << "%";
        log << "\n";
    }
    m_Levels = std::move(summaries);

    // Built before its own entry is added, so the manifest does not list itself. The map keeps the
    // names sorted.
    std::string manifest;
    for (const auto& [name, bytes] : m_Files)
        manifest += name + "\n";
    m_Files[c_Manifest] = manifest;
    // Empty bytes are taken as a sign that encoding failed.
    for (const auto& [name, bytes] : m_Files)
        if (bytes.empty()) return error = "could not encode " + name, false;
    return true;
}

bool ContentBuilder::Write(const fs::path& assets, std::string& error) const {
    std::error_code ec;
    // Files that an earlier run made and this one does not are removed; files of others stay.
    std::ifstream old(assets / c_Manifest);
    // The old manifest must be read before the loop below replaces it, as it is itself one of
    // m_Files. If there is none, the loop ends at once and nothing is removed.
    std::string line;
    while (std::getline(old, line)) {
        // An empty line would name the assets folder itself, ".." can lead out of it, and a path
        // with a leading slash would replace the folder when joined.
        if (line.empty() || line.find("..") != std::string::npos || line.front() == '/') continue;
        if (m_Files.count(line) == 0) fs::remove(assets / line, ec);
    }
    for (const auto& [name, bytes] : m_Files) {
        fs::path file = assets / name;
        // The error code is not looked at: a folder that could not be made shows up as a failed
        // write below.
        fs::create_directories(file.parent_path(), ec);
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) return error = "cannot write " + file.string(), false;
    }
    return true;
}

} // namespace content
