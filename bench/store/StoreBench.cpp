// What a save costs the frame with 20,000 keys in the store (a catalogue of 5,000 played pieces, four keys
// each, as the game stores them), measured interleaved in one run:
//   rewrite   the whole store written on the game's thread (temp file, fsync, rename, folder fsync): what
//             every save cost before the journal, and what the writer thread now does off the frame
//   save      Store::SetFloat + Store::Save + Store::EndFrame: one journal append and the hand-over (each
//             also on its own)
//   round end six saves in one frame (a round's end) + Store::EndFrame
//   stubbed   the same six with saving stubbed out (Store::StubSaving)
//   fold      how long the writer thread then takes (Store::Flush waits for it)
// Prints min, median and max in milliseconds. Usage: bench_store [rounds] [folder]
#include "engine/Store.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

engine::StoreValues PlayedCatalogue(int pieces) {
    engine::StoreValues values;
    for (int p = 0; p < pieces; ++p) {
        const std::string level = std::to_string(p / 9 + 1), x = std::to_string(p % 9 / 3),
                          y = std::to_string(p % 3);
        values["MATCH_LEVEL_" + level + "_" + x + "_" + y] = 0.5f + float(p % 50) / 100.f;
        const std::string piece = "Level" + level + "_Piece" + x + "_" + y;
        values[piece + "_Attempts"] = 1 + p % 7;
        values[piece + "_PlayedOrder"] = 1 + p % 9;
        values[piece + "_PlayedOrderGlobal"] = 1 + p;
    }
    return values;
}

void Print(const char* name, std::vector<double> t) {
    std::sort(t.begin(), t.end());
    std::printf("%-10s min %8.3f  median %8.3f  max %8.3f ms\n", name, t.front(), t[t.size() / 2], t.back());
}

} // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 40;
    const std::filesystem::path root = argc > 2 ? std::filesystem::path(argv[2])
                                                : std::filesystem::temp_directory_path() /
                                                      ("memodraw-bench-store-" + std::to_string(::getpid()));
    std::filesystem::remove_all(root);
    engine::Store::SetLogSink([](bool isError, const std::string& line) {
        if (isError) std::fprintf(stderr, "%s\n", line.c_str());
    });

    const engine::StoreValues catalogue = PlayedCatalogue(5000);
    std::printf("%zu keys, %d rounds, folder %s\n", catalogue.size(), rounds, root.c_str());

    // The old way: every save rewrites the whole store on the calling thread.
    engine::FileStoreBackend whole(root / "rewrite");
    whole.Load();
    engine::StoreValues rewriteValues = catalogue;
    std::string why;
    if (!whole.Save(rewriteValues, why)) return std::fprintf(stderr, "%s\n", why.c_str()), 1;

    // The game's store with its journal.
    {
        engine::FileStoreBackend seed(root / "journal");
        seed.Load();
        seed.Save(catalogue, why);
    }
    engine::Store::Open(root / "journal");

    std::vector<double> rewrite, save, append, handOver, roundEnd, stubbed, fold;
    for (int r = 0; r < rounds; ++r) {
        const float match = 0.5f + float(r) / 1000.f;
        rewriteValues["MATCH_LEVEL_1_0_0"] = match;
        auto t0 = Clock::now();
        whole.Save(rewriteValues, why);
        rewrite.push_back(Ms(t0, Clock::now()));

        t0 = Clock::now();
        engine::Store::SetFloat("MATCH_LEVEL_1_0_0", match);
        engine::Store::Save();
        const auto t1 = Clock::now();
        engine::Store::EndFrame();
        const auto t2 = Clock::now();
        save.push_back(Ms(t0, t2));
        append.push_back(Ms(t0, t1));
        handOver.push_back(Ms(t1, t2));
        t0 = Clock::now();
        engine::Store::Flush();
        fold.push_back(Ms(t0, Clock::now()));

        auto sixSaves = [&] {
            const auto start = Clock::now();
            engine::Store::SetFloat("MATCH_LEVEL_1_0_1", match);
            engine::Store::Save();
            engine::Store::SetInt("GAMES_PLAYED", r);
            engine::Store::Save();
            engine::Store::SetInt("Level1_Piece0_1_Attempts", r);
            engine::Store::Save();
            engine::Store::SetInt("Level1_Piece0_1_PlayedOrder", 2);
            engine::Store::Save();
            engine::Store::SetInt("Level1_Piece0_1_PlayedOrderGlobal", 2);
            engine::Store::Save();
            engine::Store::SetInt("HAS_REVIEWED_KEY", 0);
            engine::Store::Save();
            engine::Store::EndFrame();
            return Ms(start, Clock::now());
        };
        roundEnd.push_back(sixSaves());
        engine::Store::Flush();
        engine::Store::StubSaving(true);
        stubbed.push_back(sixSaves());
        engine::Store::StubSaving(false);
    }
    Print("rewrite", rewrite);
    Print("save", save);
    Print("  append", append);
    Print("  hand-over", handOver);
    Print("round end", roundEnd);
    Print("stubbed", stubbed);
    Print("fold", fold);
    engine::Store::Close();
    std::filesystem::remove_all(root);
    return 0;
}
