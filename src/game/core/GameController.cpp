/*
 * Runs one round, from choosing the piece to storing the result and changing scene. Start locks
 * the canvas and begins a countdown, PreStartGame unlocks it, and StartGame announces play at once
 * or at the first stroke. EndGame locks it again and has the drawing compared; OnFinishCalculation
 * stores the match and announces it after a delay. m_HasEnded, m_HasRecordedResult and m_IsLeaving
 * each go one way, so a round ends once, is counted once and is left once.
 */
#include "core/GameController.h"

#include <climits>

#include "core/CheckImage.h"
#include "core/DrawableImage.h"
#include "data/AllLevelsData.h"
#include "data/GameConfig.h"
#include "data/LevelData.h"
#include "data/PieceData.h"
#include "data/PlayerData.h"
#include "engine/Format.h"
#include "engine/Log.h"
#include "engine/Texture.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "engine/ui/Image.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"
#include "ui/HUDController.h"
#include "utils/AnalyticsHelper.h"

engine::Ref<GameController> GameController::s_Instance;

// Searches the scene when no live instance is stored, so a component that asks before Awake has
// run can still find the controller. The result can be null.
GameController* GameController::Instance() {
    if (GameController* live = s_Instance.Get()) return live;
    s_Instance = engine::FindObjectOfType<GameController>(true);
    return s_Instance.Get();
}

void GameController::Awake() {
    s_Instance = this;
}

void GameController::OnDestroy() {
    // The handler is still attached when a first round is left before its first stroke.
    if (DrawableImage* canvas = m_DrawBehaviour.Get())
        canvas->OnScratch.Remove(this, &GameController::StartGame);
    // Another controller may already have registered itself in its Awake; clearing without this
    // test would drop that one.
    if (s_Instance.Get() == this) s_Instance.Reset();
}

// ---------------------------------------------------------------------------------------------- the round

::LevelData* GameController::LevelData() const {
    // The first level found is kept, so a random choice does not change during the round; a null
    // result is looked up again on the next call.
    if (!m_CurrentLevel) m_CurrentLevel = ResolveLevel();
    return m_CurrentLevel;
}

::PieceData* GameController::PieceData() const {
    if (m_CurrentPiece) return m_CurrentPiece;
    // The level comes first because resolving it can reset the selected piece that the next line
    // reads.
    const ::LevelData* level = LevelData();
    return level ? level->GetPiece(PlayerData::SelectedLevelPiece()) : nullptr;
}

::LevelData* GameController::ResolveLevel() const {
    const AllLevelsData* catalogue = m_AllLevelsData ? m_AllLevelsData : AllLevelsData::Instance();
    const engine::Vector2Int piece = PlayerData::SelectedLevelPiece();
    if (PlayerData::SelectedLevel() >= 0) {
        ::LevelData* level = catalogue->GetLevelByID(PlayerData::SelectedLevel());
        if (level && level->GetPiece(piece)) return level;
        if (!level)
            engine::Log::Error(
                engine::Format("GameController: no level with ID {0} in the catalogue; playing a "
                               "random level",
                               PlayerData::SelectedLevel()));
        else
            engine::Log::Error(engine::Format("GameController: level {0} has no piece ({1}, {2}); playing a "
                                              "random level",
                                              PlayerData::SelectedLevel(), piece.x, piece.y));
        // The selected piece belonged to a level that can't be used, so the random level starts
        // from piece (0, 0).
        PlayerData::SetSelectedLevelPiece({0, 0});
    }
    ::LevelData* level = catalogue->GetRandomLevel();
    // Stored so that a reload of the game scene, as in TryAgain, finds this level by its ID
    // instead of drawing another. With no level, -1 keeps the selection open.
    PlayerData::SetSelectedLevel(level ? level->ID() : -1);
    const engine::Vector2Int chosen = PlayerData::SelectedLevelPiece();
    // With no level selected beforehand, the stored piece is tried on the random level first and
    // replaced only if that level lacks it.
    if (level && !level->GetPiece(chosen)) {
        engine::Log::Error(
            engine::Format("GameController: level {0} has no piece ({1}, {2}); playing piece (0, 0)",
                           level->ID(), chosen.x, chosen.y));
        PlayerData::SetSelectedLevelPiece({0, 0});
    }
    return level;
}

void GameController::Start() {
    s_Instance = this;
    // This and the flag below are read before the round stores anything; afterwards the stores
    // could no longer tell what was new.
    m_HasCompletedOnboardingBefore = GameConfig::Instance()->HasFinishedOnboarding();
    ::PieceData* piece = PieceData();
    m_HasCompletedLevelBefore = piece && PlayerData::HasPlayedLevel(piece);
    if (!m_HUD) return; // no round to run (see the top of the header)
    m_RunsRound = true;

    DrawableImage* canvas = m_DrawBehaviour.Get();
    // Stays off through the countdown, and for good when one of the checks below returns early.
    if (canvas) canvas->SetCanvasEnabled(false);
    if (!piece) {
        engine::Log::Error("GameController: the catalogue has no level to play");
        return;
    }
    // Without a control picture that has a shape the check could never get ready and the round would wait
    // for ever: leave as the home button does, recording nothing (start-up refuses such a catalogue, so
    // only a file damaged since gets here).
    const std::shared_ptr<engine::Sprite> picture = piece->ImageToDraw();
    if (!CheckImage::CanCheckAgainst(picture.get())) {
        engine::Log::Error(engine::Format(
            "GameController: level {0}, piece ({1}, {2}): control image \"{3}\" is "
            "missing, unreadable or has no shape; back to the menu",
            LevelData()->ID(), piece->PieceIndex().x, piece->PieceIndex().y, piece->ImageToDrawName()));
        if (BeginLeaving()) engine::SceneManager::LoadScene(c_MenuScene);
        return;
    }
    // Comes after the checks, so a piece that can't be played is not remembered as the last one
    // played.
    PlayerData::SetLastPlayedLevel(piece->LevelID());
    if (engine::Image* control = m_ControlImage.Get()) control->SetSprite(picture);
    // The toggle's own change handler applies its brush size.
    if (!m_HasCompletedOnboardingBefore)
        if (engine::Toggle* brush = m_OnboardingBrushSize.Get()) brush->SetIsOn(true);

    // The callback looks the controller up when it runs, so a countdown that outlives the
    // controller does nothing.
    engine::Ref<GameController> self(this);
    m_HUD->StartGameCountdown(piece->MemorizeTime(), [self] {
        if (GameController* controller = self.Get()) controller->PreStartGame();
    });
    AnalyticsHelper::LevelStarted(piece);
}

void GameController::PreStartGame() {
    if (m_HasEnded) return; // a round that has ended stays ended
    OnGamePreStarted.Invoke();
    DrawableImage* canvas = m_DrawBehaviour.Get();
    if (canvas) canvas->SetCanvasEnabled(true);
    // Without a canvas no stroke could ever start the round, so it starts at once.
    if (PlayerData::GamesPlayed() != 0 || !canvas)
        StartGame();
    else
        canvas->OnScratch.Add(this, &GameController::StartGame); // the very first round: at the first stroke
}

void GameController::StartGame() {
    // Detaches itself so that only the first stroke starts the round.
    if (DrawableImage* canvas = m_DrawBehaviour.Get())
        canvas->OnScratch.Remove(this, &GameController::StartGame);
    OnGameStarted.Invoke();
}

void GameController::EndGame() {
    if (m_HasEnded) return;
    // Set before the calls below, so an EndGame triggered from one of them returns at once.
    m_HasEnded = true;
    if (DrawableImage* canvas = m_DrawBehaviour.Get()) canvas->SetCanvasEnabled(false);
    if (HUDController* hud = m_HUD.Get()) hud->StopGameCountdown();
    engine::Ref<GameController> self(this);
    auto finish = [self](float percent) {
        if (GameController* controller = self.Get()) controller->OnFinishCalculation(percent);
    };
    // Without a check the result is recorded right here, before OnGameEnded is raised, so
    // listeners can't rely on that event coming first.
    if (CheckImage* check = m_ImageChecker.Get())
        check->Validate(finish, true);
    else
        finish(0.0f); // nothing to compare the drawing with
    OnGameEnded.Invoke();
    engine::Log::Info("Game Ended");
}

void GameController::OnFinishCalculation(float percent) {
    m_MatchValue = percent;
    // The match is a fraction of 1: 0.85 is logged as 85.
    engine::Log::Info(engine::Format("GameController: {0}", percent * 100.0f));
    GameConfig* config = GameConfig::Instance();
    // Without a piece (an empty catalogue) there is no round to record.
    if (const ::LevelData* level = LevelData(); level && PieceData()) {
        AnalyticsHelper::LevelCompleted(config->GetStars(m_MatchValue));
        PlayerData::SetLevelMatch(level->ID(), PlayerData::SelectedLevelPiece(), m_MatchValue);
        CountFinishedPlay();
    }
    // Evaluated now, so that the match just stored counts.
    m_IsLastOnboardingLevel = !m_HasCompletedOnboardingBefore && config->HasFinishedOnboarding();
    // From here on HomeButtonClicked no longer reports the round as failed or counts it again.
    m_HasRecordedResult = true;
    engine::Ref<GameController> self(this);
    StartRoutine(WaitAndDo(c_CalculationEndedDelay, [self] {
        if (GameController* controller = self.Get()) controller->OnCalculationEnded.Invoke();
    }));
}

namespace {
// A counter read from the store may already stand at the top; it stays there rather than wrap.
int CountOneMore(int count) {
    return count < INT_MAX ? count + 1 : INT_MAX;
}
} // namespace

// Runs for a finished round and for one abandoned with the home button. After the first,
// GamesPlayed is 1, so PreStartGame no longer waits for a stroke.
void GameController::CountFinishedPlay() const {
    if (const ::PieceData* piece = PieceData()) piece->SetAttempts(CountOneMore(piece->Attempts()));
    PlayerData::SetGamesPlayed(CountOneMore(PlayerData::GamesPlayed()));
}

// The callback is taken by value so that the coroutine keeps its own copy across the wait; a
// reference to the caller's temporary would dangle.
engine::Routine GameController::WaitAndDo(float waitTime, std::function<void()> callback) {
    co_await engine::WaitForSeconds(waitTime);
    if (callback) callback();
}

// ---------------------------------------------------------------------------------------------- navigation

bool GameController::BeginLeaving() {
    // The first navigation wins. A second tap, or another button while the scene loads, neither
    // loads nor records anything.
    if (m_IsLeaving) return false;
    m_IsLeaving = true;
    return true;
}

void GameController::HomeButtonClicked() {
    if (!BeginLeaving()) return;
    // Once the result is recorded there is no round left to abandon.
    if (!m_HasRecordedResult && PieceData()) {
        AnalyticsHelper::LevelFailed();
        CountFinishedPlay();
    }
    engine::SceneManager::LoadScene(c_MenuScene);
}

// Records nothing, whatever state the round is in, unlike HomeButtonClicked.
void GameController::BackToMenu() {
    if (!BeginLeaving()) return;
    engine::SceneManager::LoadScene(c_MenuScene);
}

// The selection is left alone, so the reloaded scene plays the same piece.
void GameController::TryAgain() {
    if (!BeginLeaving()) return;
    AnalyticsHelper::LevelRetry();
    engine::SceneManager::LoadScene(c_GameScene);
}

namespace {
// Takes the first match in list order and skips null entries; null means that no piece is left to
// complete.
PieceData* FirstPieceNotCompleted(const LevelData& level) {
    for (PieceData* piece : level.Pieces())
        if (piece && !piece->IsCompleted()) return piece;
    return nullptr;
}
LevelData* FirstLevelNotCompleted(const std::vector<LevelData*>& levels) {
    for (LevelData* level : levels)
        if (level && !level->IsCompleted()) return level;
    return nullptr;
}
} // namespace

void GameController::NextLevel() {
    if (!BeginLeaving()) return;
    const GameConfig* config = GameConfig::Instance();
    ::LevelData* current = LevelData();
    ::LevelData* next = nullptr;
    bool newLevel = false;
    // Unfinished onboarding goes first, even when the current level still has open pieces. After
    // that a level is played to its end before the catalogue is searched from its start.
    if (!config->HasFinishedOnboarding()) {
        next = FirstLevelNotCompleted(config->OnboardingLevels());
        newLevel = true;
    } else if (!current || current->IsCompleted()) {
        const AllLevelsData* catalogue = m_AllLevelsData ? m_AllLevelsData : AllLevelsData::Instance();
        next = FirstLevelNotCompleted(catalogue->AllLevels());
        newLevel = true;
    } else {
        next = current;
    }
    // Every level searched is completed: the same piece again.
    if (next) {
        // The ID is written only for a searched level; staying in the current one changes just the
        // piece. If (0, 0) is completed and (1, 0) is the next open entry, (1, 0) is selected.
        if (newLevel) PlayerData::SetSelectedLevel(next->ID());
        if (const ::PieceData* piece = FirstPieceNotCompleted(*next))
            PlayerData::SetSelectedLevelPiece(piece->PieceIndex());
    }
    engine::SceneManager::LoadScene(c_GameScene);
}
