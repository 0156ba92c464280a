#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace content {

// tools/content/catalogue.json: the levels in catalogue order with their tuning, and the scoring
// configuration. Stars to unlock are not written by hand: they follow from the unlocking curve.
class CatalogueSource {
  public:
    struct Level {
        int id = 0;
        std::string picture;
        bool onboarding = false;
        std::vector<std::string> patterns;
        std::string background;
        std::vector<int> memorize;               // per piece, row-major (one value fills every piece)
        std::vector<double> ink;                 // per piece, row-major
        std::vector<std::pair<int, int>> review; // (row, column) of pieces that may ask for a review
    };

    int controlSize = 512;
    int thumbnailSize = 256;
    double threshold3 = 0.85, threshold2 = 0.65, threshold1 = 0.4;
    double matchIgnore = 0.1, mistakesIgnore = 0.05;
    int freePieces = 2;         // regular pieces open from the start
    double starsPerPiece = 1.4; // stars needed per regular piece played before
    std::vector<Level> levels;

    static std::optional<CatalogueSource> Load(const std::filesystem::path& file, std::string& error);

    // Stars needed for the k-th regular (non-onboarding) piece in catalogue order.
    int StarsToUnlock(int regularIndex) const;
};

} // namespace content
