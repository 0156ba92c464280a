#pragma once
// The level list: one card per level of the catalogue, in catalogue order, in a horizontal scroll view that
// glides to the level selected last when the page is first shown in a menu scene.
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "menu/MenuBase.h"

namespace engine {
class ScrollRect;
class Text;
} // namespace engine
class AllLevelsData;
class LevelData;
class LevelItem;

class LevelSelectController : public engine::ComponentT<LevelSelectController, MenuBase> {
  public:
    static constexpr float c_SnapDuration = 0.5f;
    // The content's local x that brings a card at local x = c_SnapCenter to the content's origin.
    static constexpr float c_SnapCenter = 540.0f;

    // Scene data.
    engine::Ref<LevelItem> m_LevelItemTemplate;
    AllLevelsData* m_AllLevelsData = nullptr;
    engine::Ref<engine::GameObject> m_Content; // the scroll view's content, laid out horizontally
    engine::Ref<engine::Text> m_StarCounter;
    engine::Ref<engine::ScrollRect> m_ScrollArea;

    const std::vector<engine::Ref<LevelItem>>& Levels() const { return m_Levels; }
    void SetLevels(std::vector<engine::Ref<LevelItem>> levels) { m_Levels = std::move(levels); }
    engine::RoutineHandle SnapRoutine() const { return m_SnapRoutine; }
    void SetSnapRoutine(engine::RoutineHandle routine) { m_SnapRoutine = routine; }

    // Glides the list to the first card of that level's ID, replacing a snap in progress.
    void SnapToObject(const LevelData* levelData);
    // Every card of another level stops taking presses.
    void LockAllInteractionsBut(const LevelData* levelData);
    // Shows the pointing hand on the first card of that level's ID.
    void ShowTutorial(const LevelData* levelData);

    void Start() override;

    // The list's own reactions to the finger: a press stops the glide, a release after a drag glides to
    // the card nearest the view's centre.
    void OnListPressed();
    void OnListReleased();

    // A child's position relative to its parent's pivot, in the parent's units.
    static engine::Vec2 LocalPosition(const engine::GameObject& obj);
    static void SetLocalPosition(engine::GameObject& obj, engine::Vec2 position);

  private:
    engine::Routine StartUp();
    engine::Routine Snap(engine::Ref<engine::GameObject> card);
    LevelItem* FindCard(int levelID) const;
    LevelItem* NearestCard() const;

    std::vector<engine::Ref<LevelItem>> m_Levels;
    engine::RoutineHandle m_SnapRoutine;
};
