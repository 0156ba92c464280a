#pragma once

#include "CatalogueSource.h"
#include "Raster.h"

#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace content {

// Makes every generated asset from the sources in tools/content: the catalogue data, each level's piece
// pictures, thumbnails, final picture and its template, the patterns with their brush particles, the
// backgrounds and the UI art. Files are built in memory first, so a run either succeeds whole or writes
// nothing.
class ContentBuilder {
  public:
    // Relative path inside the assets folder -> file bytes.
    using Files = std::map<std::string, std::string>;

    // What the contact sheet shows of a level.
    struct LevelSummary {
        int id = 0;
        std::string picture;
        int columns = 1;
        int rows = 1;
        bool onboarding = false;
        std::vector<std::string> patterns;
        std::vector<double> coverage; // per piece, row-major
        Raster finalPicture;
    };

    // The manifest of generated files, so a later run can remove what it no longer makes.
    static constexpr const char* c_Manifest = "content-files.txt";

    bool Build(const std::filesystem::path& sources, std::ostream& log, std::string& error);

    const Files& Output() const { return m_Files; }
    const std::vector<LevelSummary>& Levels() const { return m_Levels; }

    // Writes the files into the assets folder and removes files an earlier run made that are gone now.
    bool Write(const std::filesystem::path& assets, std::string& error) const;

  private:
    bool Validate(const CatalogueSource& src, std::string& error) const;
    bool BuildLevel(const CatalogueSource& src, const CatalogueSource::Level& level,
                    const std::filesystem::path& sources, const std::vector<int>& unlocks, Files& files,
                    LevelSummary& summary, std::string& error) const;
    void BuildShared(const CatalogueSource& src);

    Files m_Files;
    std::vector<LevelSummary> m_Levels;
};

} // namespace content
