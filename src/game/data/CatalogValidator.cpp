/*
 * Compares the catalogue, the configuration and the resources they name with what a round needs,
 * and gathers each finding as a text with a fatal flag. Check decodes the control images before it
 * visits the levels, because the usual size is known only when all of them have been counted. Each
 * level then leads to its pieces, its resources and its zoning, with one Collector carrying the
 * findings to the list that Check returns. Many checks stay silent on a field the JSON reader has
 * already reported, so one mistake gives one line. The callers differ only in what they do with
 * the list.
 */
#include "CatalogValidator.h"

#include <algorithm>
#include <map>
#include <ostream>
#include <set>

#include "AllLevelsData.h"
#include "GameConfig.h"
#include "GameSceneBuilder.h"
#include "core/CheckImage.h"
#include "engine/Format.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/render/Png.h"

using engine::Resources;

namespace {

std::string DataFile(const std::string& name) {
    return "data/" + name + ".json";
}

std::string PairText(engine::Vector2Int v) {
    return engine::Format("[{0}, {1}]", v.x, v.y);
}

std::string LevelLabel(const LevelData* level) {
    return engine::Format("level {0} ({1})", level->ID(), level->AssetName());
}

// Matches the whole field path, so the paths built in the checks must be spelled exactly as the
// reader spells them; otherwise a value that could not be read is reported a second time.
bool HasIssueFor(const JsonReader::Issues& issues, const std::string& field) {
    return std::any_of(issues.begin(), issues.end(),
                       [&](const JsonReader::Issue& i) { return i.field == field; });
}

// Appends to a list it does not own, in the order of the calls, so the list must outlive the
// collector and the order of the checks is the order of the report.
class Collector {
  public:
    explicit Collector(std::vector<CatalogValidator::Problem>& out) : m_Out(out) {}

    void Add(const std::string& text, bool fatal) { m_Out.push_back({text, fatal}); }
    void AddIssues(const std::string& prefix, const JsonReader::Issues& issues) {
        for (const auto& issue : issues)
            Add(prefix + issue.field + ": " + issue.text, issue.fatal);
    }
    // A resource file that must exist; reported as a missing picture or effect (not fatal).
    void NeedFile(const std::string& prefix, const std::string& what, const std::string& folder,
                  const std::string& name, const std::string& ext) {
        if (Resources::HasFile(folder, name, ext)) return;
        Add(prefix + what + " \"" + name + "\" not found (" + folder + "/" + name + ext + ")", false);
    }
    // A picture that must exist and pass the image loader's checks; play shows nothing for it otherwise.
    void NeedImage(const std::string& prefix, const std::string& what, const std::string& name) {
        // A missing file takes the wording of NeedFile; only a file that exists is handed to the
        // PNG check, whose empty answer means that nothing is wrong.
        if (!Resources::HasFile("images", name, ".png"))
            return NeedFile(prefix, what, "images", name, ".png");
        const std::string problem = engine::CheckPngFile(ImagePath(name));
        if (!problem.empty())
            Add(prefix + what + " \"" + name + "\" (images/" + name + ".png) cannot be used: " + problem,
                false);
    }
    // The PNG functions open a file by its full path, unlike HasFile, which takes folder, name and
    // extension apart.
    static std::string ImagePath(const std::string& name) {
        return (Resources::AssetsRoot() / "images" / (name + ".png")).string();
    }

  private:
    std::vector<CatalogValidator::Problem>& m_Out;
};

// What the round needs of a piece's numbers: a countdown a player can wait for, and an ink limit that stays a
// small multiple of the shape (0 or less means none).
constexpr int c_MaxMemorizeTime = 60;
constexpr float c_MaxScratchLimit = 100.0f;
// The layers, the check and their copies cost about 24 bytes per control pixel.
constexpr int c_MaxControlSide = 2048;

// Every control image of the catalogue, decoded once (and dropped again): whether it can be played, and
// the size most of them have, which every piece must share (the layers are allocated to one of them).
class ControlImages {
  public:
    struct Result {
        bool found = false;
        std::string problem; // empty when the picture can be played
        engine::Vector2Int size;
    };

    void Add(const std::string& name) {
        // Pieces may share a picture. It is decoded once and counts once towards the usual size,
        // however many pieces use it.
        if (m_Results.count(name)) return;
        // The entry is made before the first test, so a missing file is remembered too, with found
        // still false.
        Result& r = m_Results[name];
        if (!Resources::HasFile("images", name, ".png")) return;
        r.found = true;
        int w = 0, h = 0;
        std::vector<uint8_t> rgba;
        std::string why;
        if (!engine::LoadPng(Collector::ImagePath(name), w, h, rgba, &why)) {
            r.problem = "cannot be used: " + why;
            return;
        }
        r.size = {w, h};
        // At the limit, 2048 x 2048 is 4,194,304 pixels, about 100 MB at 24 bytes each. This
        // return, like the others before the count, keeps an unplayable picture from having a say
        // in the usual size.
        if (w > c_MaxControlSide || h > c_MaxControlSide) {
            r.problem = engine::Format("is {0} x {1} pixels, more than {2} a side", w, h, c_MaxControlSide);
            return;
        }
        bool shape = false;
        // RGBA bytes: the alpha values sit at 3, 7, 11 and so on. Only alpha is passed on, with
        // black for the colour, and the first shape pixel ends the scan.
        for (size_t i = 3; i < rgba.size() && !shape; i += 4)
            shape = CheckImage::IsShapePixel(engine::Color32{0, 0, 0, rgba[i]});
        if (!shape) {
            r.problem = "has no shape pixel (alpha 26 or more): the round could never score";
            return;
        }
        // A new size must have more pictures than the usual one, so a tie keeps the size that was
        // there first. For sizes A, B, B: A is taken as the first, B at 1 to 1 changes nothing,
        // and the second B wins 2 to 1.
        if (++m_SizeCounts[{w, h}] > m_SizeCounts[m_UsualSize] || m_UsualName.empty()) {
            m_UsualSize = {w, h};
            m_UsualName = name;
        }
    }

    // The problem of a piece's control image, with the file, or empty.
    std::string ProblemOf(const std::string& name) const {
        // Ask only after every control image has been added, since the usual size can still change
        // until then. A name that was never added yields no problem.
        const auto it = m_Results.find(name);
        if (it == m_Results.end()) return {};
        const Result& r = it->second;
        const std::string file = "(images/" + name + ".png)";
        if (!r.found) return "not found " + file;
        if (!r.problem.empty()) return file + " " + r.problem;
        if (r.size != m_UsualSize)
            return file +
                   engine::Format(" is {0} x {1} pixels, but the catalogue's pieces are {2} x {3} (as {4})",
                                  r.size.x, r.size.y, m_UsualSize.x, m_UsualSize.y, m_UsualName);
        return {};
    }

  private:
    // The map needs a strict order for its keys: by width, then by height, so 512 x 1024 comes
    // before 1024 x 512.
    struct SizeOrder {
        bool operator()(engine::Vector2Int a, engine::Vector2Int b) const {
            return a.x != b.x ? a.x < b.x : a.y < b.y;
        }
    };
    std::map<std::string, Result> m_Results;
    std::map<engine::Vector2Int, int, SizeOrder> m_SizeCounts;
    engine::Vector2Int m_UsualSize;
    std::string m_UsualName;
};

// The stars the whole catalogue can give: more can never be owned.
long long CatalogueStars(const AllLevelsData* catalogue) {
    // Three stars for each piece entry: 4 levels of 6 pieces give 72. CheckPieceValues holds the
    // unlock prices against this total.
    long long stars = 0;
    for (const LevelData* level : catalogue->AllLevels())
        stars += 3LL * (long long)level->Pieces().size();
    return stars;
}

void CheckConfig(Collector& c, const AllLevelsData* catalogue) {
    const std::string file = DataFile(GameConfig::c_AssetName) + ": ";
    // Without a file there are no authored values to judge, so this one fatal problem stands for
    // the whole configuration.
    if (!Resources::LoadData(GameConfig::c_AssetName)) {
        c.Add(file + "the configuration \"" + GameConfig::c_AssetName + "\" " +
                  JsonReader::WhyDataMissing(GameConfig::c_AssetName),
              true);
        return;
    }
    const GameConfig* config = GameConfig::Instance();
    c.AddIssues(file, config->LoadIssues());

    const auto& levels = catalogue->AllLevels();
    // Levels are compared by address, which works because a level asset is loaded once and shared
    // between the catalogue and the configuration.
    for (const LevelData* level : config->OnboardingLevels())
        if (std::find(levels.begin(), levels.end(), level) == levels.end())
            c.Add(file + "m_OnboardingLevels: " + LevelLabel(level) + " is not in the catalogue (" +
                      DataFile(AllLevelsData::c_AssetName) + " m_AllLevels)",
                  true);

    // The star rule does not need these, but thresholds out of order or off the 0..1 scale make stars
    // that no author meant.
    const std::pair<const char*, float> values[] = {
        {"m_Threshold3Stars", config->Threshold3Stars()},
        {"m_Threshold2Stars", config->Threshold2Stars()},
        {"m_Threshold1Star", config->Threshold1Star()},
        {"m_MatchIgnorePercentage", config->MatchIgnorePercentage()},
        {"m_MistakesIgnorePercentage", config->MistakesIgnorePercentage()},
    };
    // The range test is written as a negation so that NaN, which fails every comparison, is
    // reported as well.
    for (const auto& [field, value] : values)
        if (!HasIssueFor(config->LoadIssues(), field) && !(value >= 0.f && value <= 1.f))
            c.Add(file + field + ": " + engine::ShortestFloat(value) + " is outside 0 to 1", false);
    // The order can be judged only when all three thresholds were read. Equal neighbours pass:
    // 0.5, 0.5, 0.8 is accepted, while 0.6, 0.5, 0.8 is reported.
    const bool thresholdsRead = !HasIssueFor(config->LoadIssues(), "m_Threshold1Star") &&
                                !HasIssueFor(config->LoadIssues(), "m_Threshold2Stars") &&
                                !HasIssueFor(config->LoadIssues(), "m_Threshold3Stars");
    if (thresholdsRead && (config->Threshold1Star() > config->Threshold2Stars() ||
                           config->Threshold2Stars() > config->Threshold3Stars()))
        c.Add(file + "m_Threshold1Star, m_Threshold2Stars, m_Threshold3Stars: " +
                  engine::ShortestFloat(config->Threshold1Star()) + ", " +
                  engine::ShortestFloat(config->Threshold2Stars()) + ", " +
                  engine::ShortestFloat(config->Threshold3Stars()) + " are not in rising order",
              false);
}

// The prefix names the zoning's file and the level through which it was reached. Check visits a
// shared zoning once, so its problems appear under the first level that uses it.
void CheckPatterns(Collector& c, const LevelData* level, const ZoningData* zoning) {
    const std::string prefix = DataFile(zoning->AssetName()) + ": " + LevelLabel(level) + ": ";
    c.AddIssues(prefix, zoning->LoadIssues());
    // An empty list may only be the result of a list that could not be read, which the reader has
    // then already reported.
    if (zoning->Patterns().empty() && !HasIssueFor(zoning->LoadIssues(), "m_Patterns"))
        c.Add(prefix + "m_Patterns: the zoning has no pattern (a level needs at least one)", true);
    if (zoning->Patterns().size() > size_t(GameSceneBuilder::c_Layers))
        c.Add(prefix +
                  engine::Format("m_Patterns: holds {0} patterns, but a round has {1} drawing layers (one "
                                 "pattern each)",
                                 (long long)zoning->Patterns().size(), GameSceneBuilder::c_Layers),
              true);
    for (size_t i = 0; i < zoning->Patterns().size(); ++i) {
        const Pattern& pattern = zoning->Patterns()[i];
        const std::string field = "m_Patterns[" + std::to_string(i) + "].m_PatternName";
        // An issue on the name or on the entire entry already explains the empty name. Without a
        // name there is no sprite or particle file to look for, so the entry ends here.
        if (pattern.PatternName().empty()) {
            if (!HasIssueFor(zoning->LoadIssues(), field) &&
                !HasIssueFor(zoning->LoadIssues(), "m_Patterns[" + std::to_string(i) + "]"))
                c.Add(prefix + field + ": is empty", false);
            continue;
        }
        c.NeedImage(prefix + field + ": ", "pattern sprite", pattern.SpriteName());
        c.NeedFile(prefix + field + ": ", "brush particles", "particles", pattern.BrushParticlesName(),
                   ".json");
    }
}

void CheckPieceValues(Collector& c, const std::string& prefix, const std::string& field,
                      const JsonReader::Issues& issues, const PieceData* piece, long long catalogueStars) {
    // Both ends are allowed: 0 and 60 seconds pass, -1 and 61 are fatal.
    if (!HasIssueFor(issues, field + ".m_MemorizeTime") &&
        (piece->MemorizeTime() < 0 || piece->MemorizeTime() > c_MaxMemorizeTime))
        c.Add(prefix + field +
                  engine::Format(".m_MemorizeTime: {0} is outside 0 to {1} seconds", piece->MemorizeTime(),
                                 c_MaxMemorizeTime),
              true);
    // Negative limits pass because they mean no limit. Written as a negation, the test also
    // catches NaN.
    if (!HasIssueFor(issues, field + ".m_ScratchLimit") && !(piece->ScratchLimit() <= c_MaxScratchLimit))
        c.Add(prefix + field + ".m_ScratchLimit: " + engine::ShortestFloat(piece->ScratchLimit()) +
                  " is above " + engine::ShortestFloat(c_MaxScratchLimit) +
                  " (times the shape's pixels; 0 or less: no limit)",
              true);
    // A price equal to the total passes: with 72 stars in the catalogue, 72 is accepted and 73 is
    // reported. It is not fatal, since the other pieces can still be played.
    if (!HasIssueFor(issues, field + ".m_StarsToUnlock") && piece->StarsToUnlock() > catalogueStars)
        c.Add(prefix + field +
                  engine::Format(".m_StarsToUnlock: {0} can never be reached (the catalogue holds {1} stars)",
                                 piece->StarsToUnlock(), catalogueStars),
              false);
}

// Expects controls to hold the pictures of all playable levels already. The level's own numbers
// and pieces are checked first, its resources after them.
void CheckLevel(Collector& c, const LevelData* level, const ControlImages& controls,
                long long catalogueStars) {
    const std::string prefix = DataFile(level->AssetName()) + ": " + LevelLabel(level) + ": ";
    const auto& issues = level->LoadIssues();
    c.AddIssues(prefix, issues);
    if (level->ID() < 0)
        c.Add(prefix +
                  engine::Format("m_ID: {0} is below 0 (the level selection keeps -1 for none)", level->ID()),
              true);

    const engine::Vector2Int size = level->ImageSize();
    // Guards the count and the position checks below: a grid without columns would make them
    // divide by zero, and its size has already been reported.
    const bool gridOk = size.x >= 1 && size.y >= 1;
    if (!gridOk)
        c.Add(prefix + "m_ImageSize: " + PairText(size) + " must have at least 1 column and 1 row", true);

    const auto& pieces = level->Pieces();
    if (pieces.empty() && !HasIssueFor(issues, "m_Pieces"))
        c.Add(prefix + "m_Pieces: the level has no piece", true);
    // The product is taken in long long, because two large int sides could overflow before the
    // comparison.
    if (gridOk && !pieces.empty() && (long long)pieces.size() != (long long)size.x * size.y)
        c.Add(prefix +
                  engine::Format("m_Pieces: holds {0}, but m_ImageSize {1} needs {2} pieces (columns x rows)",
                                 (long long)pieces.size(), PairText(size), (long long)size.x * size.y),
              true);

    for (size_t i = 0; i < pieces.size(); ++i) {
        const PieceData* piece = pieces[i];
        const std::string field = "m_Pieces[" + std::to_string(i) + "]";
        // An empty entry is fatal, but the loop goes on, so one run reports the problems of the
        // remaining pieces too.
        if (!piece) {
            c.Add(prefix + field + ": empty entry", true);
            continue;
        }
        if (gridOk) {
            // x holds the row and y the column. With 3 columns, entry 5 belongs at [5 / 3, 5 % 3]
            // = [1, 2].
            engine::Vector2Int expected{(int)i / size.x, (int)i % size.x};
            if (piece->PieceIndex() != expected && !HasIssueFor(issues, field + ".m_PieceIndex"))
                c.Add(prefix + field + ".m_PieceIndex: is " + PairText(piece->PieceIndex()) + ", expected " +
                          PairText(expected) + " (row i / columns, column i % columns)",
                      true);
        }
        // The link back must lead to this very object, not just to a level with the same ID.
        if (piece->LevelData() != level)
            c.Add(prefix + field + ": the piece's level is not this level", true);
        CheckPieceValues(c, prefix, field, issues, piece, catalogueStars);
    }

    // Resources. A round cannot be played without its control image; the rest play shows as nothing.
    if (level->ImageName().empty()) {
        if (!HasIssueFor(issues, "m_ImageName")) c.Add(prefix + "m_ImageName: is empty", false);
    } else {
        c.NeedFile(prefix + "m_ImageName: ", "final-picture template", "templates", level->ImageName(),
                   ".json");
    }
    // A second pass over the pieces, so that file problems follow the number problems of the whole
    // level. Empty entries were reported in the first pass.
    for (size_t i = 0; i < pieces.size(); ++i) {
        const PieceData* piece = pieces[i];
        if (!piece) continue;
        const std::string where =
            prefix + engine::Format("m_Pieces[{0}] (row {1}, column {2}): ", (long long)i,
                                    piece->PieceIndex().x, piece->PieceIndex().y);
        // ProblemOf returns an empty text for a playable picture; anything else is fatal, in
        // contrast to the thumbnail below.
        const std::string control = controls.ProblemOf(piece->ImageToDrawName());
        if (!control.empty())
            c.Add(where + "control image \"" + piece->ImageToDrawName() + "\" " + control, true);
        // Thumbnails are looked for only when the level names its picture; the missing name has
        // already been reported once for the whole level.
        if (!level->ImageName().empty()) c.NeedImage(where, "thumbnail", piece->ImageThumbnailName());
    }
    if (level->BackgroundName().empty()) {
        if (!HasIssueFor(issues, "m_Background")) c.Add(prefix + "m_Background: is empty", false);
    } else {
        c.NeedImage(prefix + "m_Background: ", "background texture", level->BackgroundName());
    }
}

// Every level play can reach: the catalogue's, then onboarding levels missing from it (still played).
std::vector<const LevelData*> PlayableLevels(const AllLevelsData* catalogue) {
    // The catalogue's own order comes first, which also settles which picture size wins a tie in
    // ControlImages.
    std::vector<const LevelData*> levels(catalogue->AllLevels().begin(), catalogue->AllLevels().end());
    for (const LevelData* level : GameConfig::Instance()->OnboardingLevels())
        if (std::find(levels.begin(), levels.end(), level) == levels.end()) levels.push_back(level);
    return levels;
}

} // namespace

std::vector<CatalogValidator::Problem> CatalogValidator::Check() {
    std::vector<Problem> problems;
    Collector c(problems);

    const std::string catalogueFile = DataFile(AllLevelsData::c_AssetName) + ": ";
    const bool haveCatalogue = Resources::LoadData(AllLevelsData::c_AssetName) != nullptr;
    if (!haveCatalogue)
        c.Add(catalogueFile + "the catalogue \"" + AllLevelsData::c_AssetName + "\" " +
                  JsonReader::WhyDataMissing(AllLevelsData::c_AssetName),
              true);
    const AllLevelsData* catalogue = AllLevelsData::Instance();
    // A missing catalogue has its problem already; an extra line about having no level would only
    // repeat it.
    if (haveCatalogue) {
        c.AddIssues(catalogueFile, catalogue->LoadIssues());
        if (catalogue->AllLevels().empty())
            c.Add(catalogueFile + "m_AllLevels: the catalogue has no level", true);
    }

    CheckConfig(c, catalogue);

    // This pass must finish before the first CheckLevel, which compares each control image with
    // the usual size of all of them.
    ControlImages controls;
    for (const LevelData* level : PlayableLevels(catalogue))
        for (const PieceData* piece : level->Pieces())
            if (piece) controls.Add(piece->ImageToDrawName());
    const long long stars = CatalogueStars(catalogue);

    // seen is shared by both level loops below, so a level that is in the catalogue and in the
    // onboarding list is checked once. zoningsChecked does the same for zonings that several
    // levels share.
    std::set<const LevelData*> seen;
    std::map<int, const LevelData*> byID;
    std::set<const ZoningData*> zoningsChecked;
    for (const LevelData* level : catalogue->AllLevels()) {
        // A repeated entry is reported and skipped; going on would make the level clash with its
        // own ID in byID.
        if (!seen.insert(level).second) {
            c.Add(catalogueFile + LevelLabel(level) + ": m_AllLevels: the level is listed more than once",
                  true);
            continue;
        }
        // emplace keeps the first level with an ID. The problem is filed under the later level's
        // asset and names the earlier one.
        if (auto [it, fresh] = byID.emplace(level->ID(), level); !fresh)
            c.Add(DataFile(level->AssetName()) + ": " + LevelLabel(level) +
                      ": m_ID: " + std::to_string(level->ID()) + " is also the ID of " +
                      it->second->AssetName() + " (IDs must be unique)",
                  true);
        CheckLevel(c, level, controls, stars);
        const ZoningData* zoning = level->Zoning();
        // A missing zoning asset is already reported by the level; a shared zoning is checked once.
        if (zoning != ZoningData::Empty() && zoningsChecked.insert(zoning).second)
            CheckPatterns(c, level, zoning);
    }
    // An onboarding level outside the catalogue (reported above) is still played, so it is checked too.
    for (const LevelData* level : GameConfig::Instance()->OnboardingLevels()) {
        if (!seen.insert(level).second) continue;
        CheckLevel(c, level, controls, stars);
        const ZoningData* zoning = level->Zoning();
        if (zoning != ZoningData::Empty() && zoningsChecked.insert(zoning).second)
            CheckPatterns(c, level, zoning);
    }

    // The cover belongs to no single level, so it is checked once, and only when there is a level
    // to show it for.
    if (!catalogue->AllLevels().empty()) {
        const std::string hidden = ZoningData::c_HiddenPatternName;
        if (!Resources::HasFile("images", hidden, ".png"))
            c.Add("images/" + hidden + ".png: cover of pieces not completed \"" + hidden + "\" not found",
                  false);
        else if (std::string problem = engine::CheckPngFile(Collector::ImagePath(hidden)); !problem.empty())
            c.Add("images/" + hidden + ".png: cover of pieces not completed \"" + hidden +
                      "\" cannot be used: " + problem,
                  false);
    }
    return problems;
}

// Runs the full check, decoding every control image again, so keep the answer rather than asking
// repeatedly.
bool CatalogValidator::HasFatalProblems() {
    auto problems = Check();
    return std::any_of(problems.begin(), problems.end(), [](const Problem& p) { return p.fatal; });
}

// Logs the fatal problems in the order Check found them and returns whether there was one.
// Problems that are not fatal are passed over without a word.
bool CatalogValidator::ReportFatalProblems() {
    bool any = false;
    for (const Problem& problem : Check()) {
        if (!problem.fatal) continue;
        engine::Log::Error(problem.text);
        any = true;
    }
    return any;
}

int CatalogValidator::LevelCount() {
    return (int)AllLevelsData::Instance()->AllLevels().size();
}

// Adds up the catalogue's levels only, so the pieces of an onboarding level outside it are not
// counted.
int CatalogValidator::PieceCount() {
    int count = 0;
    for (const LevelData* level : AllLevelsData::Instance()->AllLevels())
        count += level->TotalPieces();
    return count;
}

// Stricter than HasFatalProblems: a single missing thumbnail, which is not fatal, is enough for a
// return value of 1. The counts are printed only when the list of problems is empty.
int RunValidate(std::ostream& out) {
    auto problems = CatalogValidator::Check();
    for (const auto& problem : problems)
        out << problem.text << "\n";
    if (problems.empty())
        out << "Catalogue OK: " << CatalogValidator::LevelCount() << " levels, "
            << CatalogValidator::PieceCount() << " pieces\n";
    return problems.empty() ? 0 : 1;
}
