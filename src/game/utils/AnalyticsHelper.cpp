/*
 * Reports the course of a round to the log and the analytics SDK. LevelStarted opens a round by
 * storing its piece; LevelCompleted and LevelFailed both end in CloseRound, which builds the event
 * texts and moves the piece to s_LastLevelPlaying, where LevelRetry finds it. Closing or retrying
 * without the matching earlier call logs an error and reports nothing, while a second start during
 * an open round is ignored silently. Reset forgets both pieces.
 */
#include "utils/AnalyticsHelper.h"

#include <cstdlib>

#include "data/PieceData.h"
#include "engine/Format.h"
#include "engine/Log.h"
#include "services/analytics/AnalyticsSdk.h"

using services::AnalyticsSdk;
using services::ProgressionStatus;

namespace {

constexpr const char* c_Prefix = "[Analytics] ";

// "Level" and the number with leading zeros to at least three digits: Level007, Level017, Level1234.
std::string LevelText(int number) {
    // Widened before abs, since the lowest int has no positive counterpart in int. The sign stays
    // out of the padding: 7 gives Level007 and -7 gives Level-007.
    std::string digits = std::to_string(std::abs((long long)number));
    if (digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
    return (number < 0 ? "Level-" : "Level") + digits;
}

void LogDesign(const std::string& text) {
    engine::Log::Info(c_Prefix + text);
}

} // namespace

void AnalyticsHelper::LevelStarted(const PieceData* pieceData) {
    if (s_LevelPlaying) return; // the open round stays the one reported
    if (!pieceData) {
        engine::Log::Error("Called AnalyticsHelper.LevelStarted without a piece");
        return;
    }
    s_LevelPlaying = pieceData;

    // The first read of the played-order-global position fixes it for good, so it happens here.
    const std::string progression = LevelText(pieceData->PlayedOrderGlobalPosition());
    const std::string started = "LevelStarted:" + LevelText(pieceData->GlobalID());

    engine::Log::Info(engine::Format("[Analytics] {0}: {1}", "Start", progression));
    LogDesign(started);

    AnalyticsSdk& sdk = AnalyticsSdk::Instance();
    sdk.NewProgressionEvent(ProgressionStatus::Start, progression);
    sdk.NewDesignEvent(started);
}

void AnalyticsHelper::LevelCompleted(int stars) {
    if (!s_LevelPlaying) {
        engine::Log::Error(
            "Called AnalyticsHelper.LevelCompleted without calling AnalyticsHelper.LevelStarted");
        return;
    }
    CloseRound(stars, true);
}

void AnalyticsHelper::LevelFailed() {
    if (!s_LevelPlaying) {
        engine::Log::Error("Called AnalyticsHelper.LevelFailed without calling AnalyticsHelper.LevelStarted");
        return;
    }
    // The 0 still shows up in the by-matrix and by-order texts, which end in Stars0; the Fail
    // progression event is sent without a star count.
    CloseRound(0, false);
}

// Needs s_LevelPlaying to be set: both callers check it, and the piece is used here without
// another test.
void AnalyticsHelper::CloseRound(int stars, bool completed) {
    const PieceData* piece = s_LevelPlaying;
    const std::string progression = LevelText(piece->PlayedOrderGlobalPosition());
    const std::string level = LevelText(piece->LevelID());
    const std::string byMatrix =
        engine::Format("{0}:ByMatrix:Coord{1}:Stars{2}", level, piece->MatrixOrderPosition(), stars);
    // The first read of the played-order position fixes it, before the caller stores this round's match.
    const std::string byOrder =
        engine::Format("{0}:ByOrder:Piece{1}:Stars{2}", level, piece->PlayedOrderPosition(), stars);
    // Global number 17 with 2 stars gives LevelCompleted:Level017:Stars2, or LevelFailed:Level017
    // on a failure.
    const std::string global = LevelText(piece->GlobalID());
    const std::string closed =
        completed ? engine::Format("LevelCompleted:{0}:Stars{1}", global, stars) : "LevelFailed:" + global;

    engine::Log::Info(engine::Format("[Analytics] {0}: {1} Stars {2}", completed ? "Complete" : "Fail",
                                     progression, stars));
    LogDesign(byMatrix);
    LogDesign(byOrder);
    LogDesign(closed);

    AnalyticsSdk& sdk = AnalyticsSdk::Instance();
    if (completed)
        sdk.NewProgressionEvent(ProgressionStatus::Complete, progression, stars);
    else
        sdk.NewProgressionEvent(ProgressionStatus::Fail, progression);
    sdk.NewDesignEvent(byMatrix);
    sdk.NewDesignEvent(byOrder);
    sdk.NewDesignEvent(closed);

    // Clearing s_LevelPlaying is what lets the next LevelStarted through, so the piece is copied
    // first to keep it for LevelRetry.
    s_LastLevelPlaying = s_LevelPlaying;
    s_LevelPlaying = nullptr;
}

void AnalyticsHelper::LevelRetry() {
    const PieceData* piece = s_LastLevelPlaying;
    if (!piece) {
        // Only reachable from the end screen, after a round has closed; nothing to report otherwise.
        engine::Log::Error("Called AnalyticsHelper.LevelRetry without a closed level");
        return;
    }
    const std::string level = LevelText(piece->LevelID());
    const int attempts = piece->Attempts();
    // For level 7 and 2 attempts, this text and the next begin with Level007 and end in Retry2.
    LogDesign(
        engine::Format("{0}:ByMatrix:Coord{1}:Retry{2}", level, piece->MatrixOrderPosition(), attempts));
    LogDesign(engine::Format("{0}:ByOrder:Piece{1}:Retry{2}", level, piece->PlayedOrderPosition(), attempts));
    AnalyticsSdk::Instance().NewDesignEvent("LevelRetry:" + LevelText(piece->GlobalID()));
}

// Drops an open round without reporting it, so the next LevelStarted is accepted; LevelRetry then
// needs a newly closed round.
void AnalyticsHelper::Reset() {
    s_LevelPlaying = nullptr;
    s_LastLevelPlaying = nullptr;
}
