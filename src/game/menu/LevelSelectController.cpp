/*
 * Builds the level list and glides its content sideways so that a chosen card lands at the snap
 * centre. Start hooks up the scroll view and runs StartUp, which makes the cards, waits for the
 * layout and starts the first glide. Later glides come from SnapToObject, called directly or after
 * a drag. The glides share one routine handle, which a press on the list uses to stop them.
 */
#include "menu/LevelSelectController.h"

#include <cmath>

#include "data/AllLevelsData.h"
#include "data/LevelData.h"
#include "data/PlayerData.h"
#include "engine/Format.h"
#include "engine/Time.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "menu/LevelItem.h"

// Finds the point between the anchors that the pivot selects, then adds the anchored offset. With
// a parent rect starting at -540 and 1080 wide, both anchors at 0 and an offset of 300, x is -540
// + 0 + 300 = -240. Without a parent the rect counts as zero, leaving the offset alone.
engine::Vec2 LevelSelectController::LocalPosition(const engine::GameObject& obj) {
    const engine::RectTransform& t = obj.GetRectTransform();
    engine::Rect parent{0, 0, 0, 0};
    if (const engine::GameObject* p = obj.Parent()) parent = p->LocalRect();
    const float ax = t.anchorMin.x + (t.anchorMax.x - t.anchorMin.x) * t.pivot.x;
    const float ay = t.anchorMin.y + (t.anchorMax.y - t.anchorMin.y) * t.pivot.y;
    return {parent.x + parent.width * ax + t.anchoredPosition.x,
            parent.y + parent.height * ay + t.anchoredPosition.y};
}

void LevelSelectController::SetLocalPosition(engine::GameObject& obj, engine::Vec2 position) {
    const engine::Vec2 now = LocalPosition(obj);
    engine::RectTransform& t = obj.Rect();
    // Anchors and parent stay the same, so a change in local position is the same change in
    // anchored position.
    t.anchoredPosition = t.anchoredPosition + (position - now);
}

void LevelSelectController::Start() {
    if (engine::ScrollRect* scroll = m_ScrollArea.Get()) {
        scroll->onPress.AddPersistentListener(this, &LevelSelectController::OnListPressed, "OnListPressed");
        scroll->onEndDrag.AddPersistentListener(this, &LevelSelectController::OnListReleased,
                                                "OnListReleased");
    }
    StartRoutine(StartUp());
}

void LevelSelectController::OnListPressed() {
    // A glide left running would keep overwriting the position the finger is dragging.
    if (m_SnapRoutine) StopRoutine(m_SnapRoutine);
    m_SnapRoutine = {};
}

void LevelSelectController::OnListReleased() {
    LevelItem* card = NearestCard();
    if (!card) return;
    if (engine::ScrollRect* scroll = m_ScrollArea.Get()) scroll->StopMovement(); // the glide replaces inertia
    SnapToObject(card->LevelData());
}

// Picks the card whose distance to the snap centre is smallest; on a tie the earlier card stays.
// Returns null when there is no content or no card with a level.
LevelItem* LevelSelectController::NearestCard() const {
    engine::ScrollRect* scroll = m_ScrollArea.Get();
    const engine::GameObject* content = scroll ? scroll->content.Get() : m_Content.Get();
    if (!content) return nullptr;
    const float contentX = LocalPosition(*content).x;
    LevelItem* nearest = nullptr;
    float best = 0;
    for (const engine::Ref<LevelItem>& ref : m_Levels) {
        LevelItem* card = ref.Get();
        if (!card || !card->LevelData()) continue;
        // Content at -1000 and a card at 1500 put the card at 500, 40 away from the centre at 540.
        const float distance = std::abs(contentX + LocalPosition(*card->gameObject()).x - c_SnapCenter);
        if (!nearest || distance < best) {
            nearest = card;
            best = distance;
        }
    }
    return nearest;
}

engine::Routine LevelSelectController::StartUp() {
    m_Levels.clear();
    engine::GameObject* content = m_Content.Get();
    const LevelItem* cardTemplate = m_LevelItemTemplate.Get();
    if (m_AllLevelsData && content && cardTemplate) {
        for (LevelData* level : m_AllLevelsData->AllLevels()) {
            LevelItem* card = engine::Instantiate(cardTemplate, content);
            if (!card) continue;
            // A null entry still gets a card, which keeps its template name; the searches by level
            // pass over it.
            if (level) card->gameObject()->SetName(engine::Format("LevelItem_{0}", level->ID()));
            card->SetLevel(level);
            m_Levels.emplace_back(card);
        }
    }
    // The new cards have their places only once the layout has run, and Snap reads those places
    // when it starts.
    co_await engine::WaitForEndOfFrame();
    // The first showing in a launch has no selection yet: it opens on the level played last.
    const int shown =
        PlayerData::SelectedLevel() != -1 ? PlayerData::SelectedLevel() : PlayerData::LastPlayedLevel();
    // -1 means no level is stored; with neither a selection nor a last played level the list stays
    // where it is.
    if (shown != -1) {
        if (LevelItem* card = FindCard(shown))
            m_SnapRoutine = StartRoutine(Snap(engine::Ref<engine::GameObject>(card->gameObject())));
    }
    if (engine::Text* counter = m_StarCounter.Get())
        counter->SetText(engine::Format("{0}", PlayerData::TotalStars()));
}

LevelItem* LevelSelectController::FindCard(int levelID) const {
    for (const engine::Ref<LevelItem>& ref : m_Levels) {
        LevelItem* card = ref.Get(); // empty once its object has been destroyed
        if (!card) continue;
        if (const LevelData* level = card->LevelData(); level && level->ID() == levelID) return card;
    }
    return nullptr;
}

void LevelSelectController::SnapToObject(const LevelData* levelData) {
    if (!levelData) return;
    LevelItem* card = FindCard(levelData->ID());
    if (!card) return;
    // Two glides at once would both write the content's position in the same frame.
    if (m_SnapRoutine) StopRoutine(m_SnapRoutine);
    m_SnapRoutine = StartRoutine(Snap(engine::Ref<engine::GameObject>(card->gameObject())));
}

void LevelSelectController::LockAllInteractionsBut(const LevelData* levelData) {
    if (!levelData) return;
    for (const engine::Ref<LevelItem>& ref : m_Levels) {
        LevelItem* card = ref.Get();
        if (!card) continue;
        const LevelData* level = card->LevelData();
        // Cards without a level are locked too, since they cannot be the one left open.
        if (!level || level->ID() != levelData->ID()) card->LockInteraction();
    }
}

void LevelSelectController::ShowTutorial(const LevelData* levelData) {
    if (!levelData) return;
    if (LevelItem* card = FindCard(levelData->ID())) card->ShowTutorial();
}

// Moves the content in a straight line from its position at the start to the target, both measured
// once, so layout changes during the glide are not followed. Only x changes.
engine::Routine LevelSelectController::Snap(engine::Ref<engine::GameObject> card) {
    const float duration = c_SnapDuration;
    float counter = 0.0f;
    engine::ScrollRect* scroll = m_ScrollArea.Get();
    engine::GameObject* content = scroll ? scroll->content.Get() : m_Content.Get();
    engine::GameObject* target = card.Get();
    if (!content || !target) co_return;
    // A raw pointer may dangle after a wait, so the content is looked up again through this
    // reference in each round.
    engine::Ref<engine::GameObject> contentRef(content);
    const engine::Vec2 from = LocalPosition(*content);
    engine::Vec2 to = from;
    // The inverse of the distance in NearestCard: a card at 1500 needs the content at 540 - 1500 =
    // -960.
    to.x = c_SnapCenter - LocalPosition(*target).x;
    while (true) {
        content = contentRef.Get();
        if (!content) co_return;
        if (counter < duration) {
            counter += engine::Time::deltaTime();
            // The clamp keeps a long frame from overshooting: 0.6 s elapsed of 0.5 s gives 1, not
            // 1.2.
            const float t = engine::Clamp01(counter / duration);
            SetLocalPosition(*content, from + (to - from) * t);
            co_await engine::WaitForFrame();
        } else {
            SetLocalPosition(*content, to);
            co_return;
        }
    }
}
