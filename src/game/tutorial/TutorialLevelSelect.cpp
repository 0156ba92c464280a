#include "tutorial/TutorialLevelSelect.h"

#include "data/PlayerData.h"
#include "engine/ui/ScrollRect.h"
#include "menu/LevelSelectController.h"

void TutorialLevelSelect::Start() {
    StartRoutine(StartUp());
}

engine::Routine TutorialLevelSelect::StartUp() {
    // Two frames: by then the list has built its cards and started its own snap to the selected level.
    co_await engine::WaitForEndOfFrame();
    co_await engine::WaitForEndOfFrame();
    if (PlayerData::HasPlayedLevelSelectTutorial()) co_return;
    LevelSelectController* levels = m_LevelSelectController.Get();
    if (!levels || !m_TutorialData) co_return;
    levels->LockAllInteractionsBut(m_TutorialData);
    levels->ShowTutorial(m_TutorialData);
    levels->SnapToObject(m_TutorialData);
    if (engine::ScrollRect* scroll = m_ScrollArea.Get()) scroll->SetEnabled(false);
}
