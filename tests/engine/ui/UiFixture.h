#pragma once
// A booted world with an empty scene, the event system installed, a 1080 x 1920 screen (one UI unit is one
// pixel), and helpers to place boxes and drive the pointer frame by frame.
#include <gtest/gtest.h>

#include "engine/Input.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"

namespace uitest {

using namespace engine;

class UiFixture : public ::testing::Test {
  public:
    void SetUp() override {
        World::Shutdown();
        Time::Reset();
        Input::Reset();
        Screen::SetSize(1080, 1920);
        SceneManager::RegisterScene(0, [] {});
        World::Boot(0);
        EventSystem::SetPointerIsMouse(false);
        EventSystem::Install();
    }
    void TearDown() override {
        World::Shutdown();
        EventSystem::Reset();
        EventSystem::SetPointerIsMouse(false);
        Input::Reset();
        Time::Reset();
    }

    // An object whose rectangle is (x, y, w, h) from its parent's bottom-left corner (the screen's at top
    // level).
    static GameObject* Box(const std::string& name, float x, float y, float w, float h,
                           GameObject* parent = nullptr) {
        GameObject* go = GameObject::Create(name, parent);
        RectTransform& t = go->Rect();
        t.anchorMin = t.anchorMax = {0, 0};
        t.pivot = {0, 0};
        t.anchoredPosition = {x, y};
        t.sizeDelta = {w, h};
        return go;
    }
    // The same with an image, so that it takes touches.
    static GameObject* ImageBox(const std::string& name, float x, float y, float w, float h,
                                GameObject* parent = nullptr) {
        GameObject* go = Box(name, x, y, w, h, parent);
        go->AddComponent<Image>();
        return go;
    }

    static void Frame(bool held, Vec2 pos, float dt = 1.0f / 60) { World::Frame(dt, {held, pos}); }
    static void Tap(Vec2 pos) {
        Frame(true, pos);
        Frame(false, pos);
    }
};

} // namespace uitest
