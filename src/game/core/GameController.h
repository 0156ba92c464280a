#pragma once
// The round controller of the game scene: the hub that the canvas, the check, the ink limit, the HUD and the
// end screen reach through Instance(), subscribe to, and ask to end the round.
//
// For now it carries what the drawing components need: the live instance, the round's level and piece, the
// four round events and EndGame. The round flow (memorising countdown, start, check, stars, progress and
// navigation) is added on top of this.
#include "engine/Event.h"
#include "engine/Object.h"

class CheckImage;
class DrawableImage;
class LevelData;
class PieceData;

class GameController : public engine::ComponentT<GameController> {
  public:
    // Events of the round, raised synchronously in the order the callbacks were added.
    engine::Event<> OnGamePreStarted;   // the memorising countdown has run out
    engine::Event<> OnGameStarted;      // the drawing phase begins
    engine::Event<> OnGameEnded;        // the round has ended
    engine::Event<> OnCalculationEnded; // the result is recorded and ready for the end screen

    // Scene data.
    engine::Ref<DrawableImage> m_DrawBehaviour; // the canvas
    engine::Ref<CheckImage> m_ImageChecker;     // computes the match

    // The live controller of the loaded game scene; empty in the menu scene and once its scene is gone.
    static GameController* Instance();

    // The round's level and piece.
    ::LevelData* LevelData() const { return m_CurrentLevel; }
    ::PieceData* PieceData() const { return m_CurrentPiece; }
    void SetLevelData(::LevelData* level) { m_CurrentLevel = level; }
    void SetPieceData(::PieceData* piece) { m_CurrentPiece = piece; }

    // Ends the drawing phase: the canvas stops taking input and OnGameEnded is raised.
    void EndGame();

    void Awake() override;

  private:
    static engine::Ref<GameController> s_Instance;

    ::LevelData* m_CurrentLevel = nullptr;
    ::PieceData* m_CurrentPiece = nullptr;
};
