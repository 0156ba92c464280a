#include "CatalogValidator.h"

#include <algorithm>
#include <map>
#include <ostream>
#include <set>

#include "AllLevelsData.h"
#include "GameConfig.h"
#include "engine/Format.h"
#include "engine/Log.h"
#include "engine/Resources.h"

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

bool HasIssueFor(const JsonReader::Issues& issues, const std::string& field) {
    return std::any_of(issues.begin(), issues.end(),
                       [&](const JsonReader::Issue& i) { return i.field == field; });
}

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

  private:
    std::vector<CatalogValidator::Problem>& m_Out;
};

void CheckConfig(Collector& c, const AllLevelsData* catalogue) {
    const std::string file = DataFile(GameConfig::c_AssetName) + ": ";
    if (!Resources::LoadData(GameConfig::c_AssetName)) {
        c.Add(file + "the configuration \"" + GameConfig::c_AssetName + "\" " +
                  JsonReader::WhyDataMissing(GameConfig::c_AssetName),
              true);
        return;
    }
    const GameConfig* config = GameConfig::Instance();
    c.AddIssues(file, config->LoadIssues());

    const auto& levels = catalogue->AllLevels();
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
    for (const auto& [field, value] : values)
        if (!HasIssueFor(config->LoadIssues(), field) && (value < 0.f || value > 1.f))
            c.Add(file + field + ": " + engine::ShortestFloat(value) + " is outside 0 to 1", false);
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

void CheckPatterns(Collector& c, const LevelData* level, const ZoningData* zoning) {
    const std::string prefix = DataFile(zoning->AssetName()) + ": " + LevelLabel(level) + ": ";
    c.AddIssues(prefix, zoning->LoadIssues());
    if (zoning->Patterns().empty() && !HasIssueFor(zoning->LoadIssues(), "m_Patterns"))
        c.Add(prefix + "m_Patterns: the zoning has no pattern (a level needs at least one)", true);
    for (size_t i = 0; i < zoning->Patterns().size(); ++i) {
        const Pattern& pattern = zoning->Patterns()[i];
        const std::string field = "m_Patterns[" + std::to_string(i) + "].m_PatternName";
        if (pattern.PatternName().empty()) {
            if (!HasIssueFor(zoning->LoadIssues(), field) &&
                !HasIssueFor(zoning->LoadIssues(), "m_Patterns[" + std::to_string(i) + "]"))
                c.Add(prefix + field + ": is empty", false);
            continue;
        }
        c.NeedFile(prefix + field + ": ", "pattern sprite", "images", pattern.SpriteName(), ".png");
        c.NeedFile(prefix + field + ": ", "brush particles", "particles", pattern.BrushParticlesName(),
                   ".json");
    }
}

void CheckLevel(Collector& c, const LevelData* level) {
    const std::string prefix = DataFile(level->AssetName()) + ": " + LevelLabel(level) + ": ";
    const auto& issues = level->LoadIssues();
    c.AddIssues(prefix, issues);

    const engine::Vector2Int size = level->ImageSize();
    const bool gridOk = size.x >= 1 && size.y >= 1;
    if (!gridOk)
        c.Add(prefix + "m_ImageSize: " + PairText(size) + " must have at least 1 column and 1 row", true);

    const auto& pieces = level->Pieces();
    if (pieces.empty() && !HasIssueFor(issues, "m_Pieces"))
        c.Add(prefix + "m_Pieces: the level has no piece", true);
    if (gridOk && !pieces.empty() && (long long)pieces.size() != (long long)size.x * size.y)
        c.Add(prefix +
                  engine::Format("m_Pieces: holds {0}, but m_ImageSize {1} needs {2} pieces (columns x rows)",
                                 (long long)pieces.size(), PairText(size), (long long)size.x * size.y),
              true);

    for (size_t i = 0; i < pieces.size(); ++i) {
        const PieceData* piece = pieces[i];
        const std::string field = "m_Pieces[" + std::to_string(i) + "]";
        if (!piece) {
            c.Add(prefix + field + ": empty entry", true);
            continue;
        }
        if (gridOk) {
            engine::Vector2Int expected{(int)i / size.x, (int)i % size.x};
            if (piece->PieceIndex() != expected && !HasIssueFor(issues, field + ".m_PieceIndex"))
                c.Add(prefix + field + ".m_PieceIndex: is " + PairText(piece->PieceIndex()) + ", expected " +
                          PairText(expected) + " (row i / columns, column i % columns)",
                      true);
        }
        if (piece->LevelData() != level)
            c.Add(prefix + field + ": the piece's level is not this level", true);
    }

    // Resources, reported as missing pictures and effects.
    if (level->ImageName().empty()) {
        if (!HasIssueFor(issues, "m_ImageName")) c.Add(prefix + "m_ImageName: is empty", false);
    } else {
        c.NeedFile(prefix + "m_ImageName: ", "final-picture template", "templates", level->ImageName(),
                   ".json");
        for (size_t i = 0; i < pieces.size(); ++i) {
            const PieceData* piece = pieces[i];
            if (!piece) continue;
            const std::string where =
                prefix + engine::Format("m_Pieces[{0}] (row {1}, column {2}): ", (long long)i,
                                        piece->PieceIndex().x, piece->PieceIndex().y);
            c.NeedFile(where, "control image", "images", piece->ImageToDrawName(), ".png");
            c.NeedFile(where, "thumbnail", "images", piece->ImageThumbnailName(), ".png");
        }
    }
    if (level->BackgroundName().empty()) {
        if (!HasIssueFor(issues, "m_Background")) c.Add(prefix + "m_Background: is empty", false);
    } else {
        c.NeedFile(prefix + "m_Background: ", "background texture", "images", level->BackgroundName(),
                   ".png");
    }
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
    if (haveCatalogue) {
        c.AddIssues(catalogueFile, catalogue->LoadIssues());
        if (catalogue->AllLevels().empty())
            c.Add(catalogueFile + "m_AllLevels: the catalogue has no level", true);
    }

    CheckConfig(c, catalogue);

    std::set<const LevelData*> seen;
    std::map<int, const LevelData*> byID;
    std::set<const ZoningData*> zoningsChecked;
    for (const LevelData* level : catalogue->AllLevels()) {
        if (!seen.insert(level).second) {
            c.Add(catalogueFile + LevelLabel(level) + ": m_AllLevels: the level is listed more than once",
                  true);
            continue;
        }
        if (auto [it, fresh] = byID.emplace(level->ID(), level); !fresh)
            c.Add(DataFile(level->AssetName()) + ": " + LevelLabel(level) +
                      ": m_ID: " + std::to_string(level->ID()) + " is also the ID of " +
                      it->second->AssetName() + " (IDs must be unique)",
                  true);
        CheckLevel(c, level);
        const ZoningData* zoning = level->Zoning();
        // A missing zoning asset is already reported by the level; a shared zoning is checked once.
        if (zoning != ZoningData::Empty() && zoningsChecked.insert(zoning).second)
            CheckPatterns(c, level, zoning);
    }
    // An onboarding level outside the catalogue (reported above) is still played, so it is checked too.
    for (const LevelData* level : GameConfig::Instance()->OnboardingLevels()) {
        if (!seen.insert(level).second) continue;
        CheckLevel(c, level);
        const ZoningData* zoning = level->Zoning();
        if (zoning != ZoningData::Empty() && zoningsChecked.insert(zoning).second)
            CheckPatterns(c, level, zoning);
    }

    if (!catalogue->AllLevels().empty() &&
        !Resources::HasFile("images", ZoningData::c_HiddenPatternName, ".png"))
        c.Add(std::string("images/") + ZoningData::c_HiddenPatternName +
                  ".png: cover of pieces not completed \"" + ZoningData::c_HiddenPatternName + "\" not found",
              false);
    return problems;
}

bool CatalogValidator::HasFatalProblems() {
    auto problems = Check();
    return std::any_of(problems.begin(), problems.end(), [](const Problem& p) { return p.fatal; });
}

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

int CatalogValidator::PieceCount() {
    int count = 0;
    for (const LevelData* level : AllLevelsData::Instance()->AllLevels())
        count += level->TotalPieces();
    return count;
}

int RunValidate(std::ostream& out) {
    auto problems = CatalogValidator::Check();
    for (const auto& problem : problems)
        out << problem.text << "\n";
    if (problems.empty())
        out << "Catalogue OK: " << CatalogValidator::LevelCount() << " levels, "
            << CatalogValidator::PieceCount() << " pieces\n";
    return problems.empty() ? 0 : 1;
}
