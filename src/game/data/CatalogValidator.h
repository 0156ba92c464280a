#pragma once
// Checks the catalogue the game would play (AllLevelsData, GameConfig and every level and zoning they name):
// its rules, the values a round depends on, and every resource a level, piece or pattern needs. Control
// images are decoded (a round needs one with a shape, of the size the other pieces have); other pictures get
// the image loader's file checks; templates and effects only need to exist. It keeps nothing it reads and
// changes nothing.
#include <iosfwd>
#include <string>
#include <vector>

class CatalogValidator {
  public:
    struct Problem {
        // One line naming the file, the level and the field.
        std::string text;
        // Play would crash or misbehave (a broken invariant, an unreadable asset, a control image a round
        // cannot check against, a value out of range), as opposed to a missing picture or effect, which play
        // shows as nothing.
        bool fatal = true;
    };

    // Every problem, in catalogue order.
    static std::vector<Problem> Check();
    static bool HasFatalProblems();
    // Logs every fatal problem as an error line; true when there was any (the game then starts no round).
    static bool ReportFatalProblems();

    // Counts for the summary line.
    static int LevelCount();
    static int PieceCount();
};

// Prints every problem, one a line, or "Catalogue OK: N levels, M pieces"; 1 when there is a problem, else 0.
int RunValidate(std::ostream& out);
