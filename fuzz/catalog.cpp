// The level catalogue as an author writes it (AllLevelsData, GameConfig, levels, zonings, and the pictures
// they name), loaded the way --validate and the start-up check load it. Input: sections "@@ data/NAME.json",
// "@@ images/NAME.png" and so on (FuzzSupport.h).
#include <cstdint>
#include <cstdlib>
#include <sstream>

#include "FuzzSupport.h"
#include "data/AllLevelsData.h"
#include "data/CatalogValidator.h"
#include "engine/Resources.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::Quiet();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto& root = fuzzsupport::ScratchDir();
    fuzzsupport::WriteAssets(root, data, size);
    engine::Resources::SetAssetsRoot(root);
    AllLevelsData::Reset();

    std::ostringstream out;
    RunValidate(out);
    CatalogValidator::ReportFatalProblems();
    // What play reads of a catalogue that passed.
    if (!CatalogValidator::HasFatalProblems())
        for (const LevelData* level : AllLevelsData::Instance()->AllLevels()) {
            for (const PieceData* piece : level->Pieces())
                if (level->GetPiece(piece->PieceIndex()) == nullptr) std::abort();
            (void)level->Zoning()->Patterns().size();
        }

    AllLevelsData::Reset();
    engine::Resources::Clear();
    return 0;
}
