#pragma once
// What every game test world shares: one builder of small catalogues held in memory (Resources::AddData), the
// pictures a round or a menu needs for them, and one list of the process-wide state to reset between tests.
#include <algorithm>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "data/AllLevelsData.h"
#include "data/GameConfig.h"
#include "data/LevelData.h"
#include "data/PieceData.h"
#include "data/PlayerData.h"
#include "data/TransferData.h"
#include "engine/Input.h"
#include "engine/Resources.h"
#include "engine/Store.h"
#include "engine/Texture.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "engine/ui/Animator.h"
#include "engine/ui/AnimatorController.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "services/analytics/AnalyticsSdk.h"
#include "services/review/LocalReviewClient.h"
#include "services/review/ReviewClient.h"
#include "services/social/SocialSdk.h"
#include "utils/AnalyticsHelper.h"

namespace gametest {

// A level of a test catalogue. Its asset is "level_" + name, its picture name is name.
struct TestLevel {
    std::string name;
    int id = 1;
    int columns = 1, rows = 1;
    int memorize = 2;                   // every piece's memorising time
    float ink = 0;                      // every piece's ink limit
    std::vector<int> reviewPieces = {}; // array indices of pieces marked for a review
    int patterns = 1;                   // of its own zoning, "zoning_" + name: dots, waves, stars
    std::vector<int> prices = {};       // stars to unlock per piece (row-major), default 0
    int thumbnailWidth = 64, thumbnailHeight = 64;
    std::string zoning = {}; // another zoning asset instead of its own

    std::string Asset() const { return "level_" + name; }
    std::string Zoning() const { return zoning.empty() ? "zoning_" + name : zoning; }
    std::string PieceName(int i) const {
        return name + "_" + std::to_string(i / columns) + "_" + std::to_string(i % columns);
    }
};

struct TestConfig {
    float threshold3 = 0.85f, threshold2 = 0.65f, threshold1 = 0.4f;
    // The match of a drawing with no paint is exactly this (clamped to 1): handy for exact results.
    float matchIgnore = 0.0f;
    float mistakesIgnore = 0.0f;
    std::vector<std::string> onboarding = {}; // names of the onboarding levels, in play order
};

inline const char* const c_PatternNames[3] = {"dots", "waves", "stars"};

inline nlohmann::json LevelJson(const TestLevel& l) {
    nlohmann::json pieces = nlohmann::json::array();
    for (int i = 0; i < l.columns * l.rows; ++i) {
        const bool review =
            std::find(l.reviewPieces.begin(), l.reviewPieces.end(), i) != l.reviewPieces.end();
        pieces.push_back({{"m_PieceIndex", {i / l.columns, i % l.columns}},
                          {"m_StarsToUnlock", i < int(l.prices.size()) ? l.prices[size_t(i)] : 0},
                          {"m_MemorizeTime", l.memorize},
                          {"m_ScratchLimit", l.ink},
                          {"m_RequestReview", review}});
    }
    return {{"m_ID", l.id},
            {"m_ImageName", l.name},
            {"m_ImageSize", {l.columns, l.rows}},
            {"m_ZoningData", l.Zoning()},
            {"m_Background", "bg_" + l.name},
            {"m_Pieces", pieces}};
}

inline nlohmann::json ZoningJson(int patterns) {
    nlohmann::json list = nlohmann::json::array();
    for (int p = 0; p < patterns; ++p)
        list.push_back({{"m_PatternName", c_PatternNames[p]}});
    return {{"m_Patterns", list}};
}

inline nlohmann::json ConfigJson(const TestConfig& c) {
    nlohmann::json onboarding = nlohmann::json::array();
    for (const std::string& name : c.onboarding)
        onboarding.push_back("level_" + name);
    return {{"m_Threshold3Stars", c.threshold3},
            {"m_Threshold2Stars", c.threshold2},
            {"m_Threshold1Star", c.threshold1},
            {"m_MatchIgnorePercentage", c.matchIgnore},
            {"m_MistakesIgnorePercentage", c.mistakesIgnore},
            {"m_OnboardingLevels", onboarding}};
}

// Puts level assets (name, JSON) into memory as the catalogue, in this order, with the configuration.
inline void PutCatalogue(const std::vector<std::pair<std::string, nlohmann::json>>& levels,
                         const nlohmann::json& config) {
    nlohmann::json names = nlohmann::json::array();
    for (const auto& [name, json] : levels) {
        engine::Resources::AddData(name, json);
        names.push_back(name);
    }
    engine::Resources::AddData("AllLevelsData", {{"m_AllLevels", names}});
    engine::Resources::AddData("GameConfig", config);
}

// The same from level descriptions, each with its own zoning unless it names another.
inline void PutCatalogue(const std::vector<TestLevel>& levels, const TestConfig& config = {}) {
    std::vector<std::pair<std::string, nlohmann::json>> assets;
    for (const TestLevel& l : levels) {
        if (l.zoning.empty()) engine::Resources::AddData(l.Zoning(), ZoningJson(l.patterns));
        assets.emplace_back(l.Asset(), LevelJson(l));
    }
    PutCatalogue(assets, ConfigJson(config));
}

// A w x h picture: alpha 255 where shape(x, y) holds (rows bottom-up), 0 elsewhere.
template <typename Shape>
std::shared_ptr<engine::Sprite> Picture(const std::string& name, int w, int h, const Shape& shape) {
    auto texture = std::make_shared<engine::Texture>(w, h, name);
    std::vector<engine::Color32> pixels(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            pixels[size_t(x + y * w)] = shape(x, y) ? engine::Color32{200, 80, 40, 255} : engine::Color32{};
    texture->SetPixels32(pixels);
    texture->Apply();
    return engine::Sprite::Create(texture, {0, 0, float(w), float(h)}, name);
}

// What a round shows of the levels: control images of size x size whose shape is the left half, opaque
// thumbnails and the pattern sprites.
inline void AddRoundPictures(const std::vector<TestLevel>& levels, int size) {
    for (const TestLevel& l : levels)
        for (int i = 0; i < l.columns * l.rows; ++i) {
            const std::string piece = l.PieceName(i);
            engine::Resources::AddSprite(
                piece, Picture(piece, size, size, [size](int x, int) { return x < size / 2; }));
            engine::Resources::AddSprite(piece + "_thumbnail",
                                         Picture(piece + "_thumbnail", l.thumbnailWidth, l.thumbnailHeight,
                                                 [](int, int) { return true; }));
        }
    for (const char* p : c_PatternNames)
        engine::Resources::AddSprite(std::string("pattern_") + p, Picture(std::string("pattern_") + p, 16, 16,
                                                                          [](int, int) { return true; }));
}

// A sprite of a size without pixels set (transparent).
inline void AddBlankSprite(const std::string& name, float w, float h) {
    auto texture = std::make_shared<engine::Texture>(int(w), int(h), name);
    engine::Resources::AddSprite(name, engine::Sprite::Create(texture, {0, 0, w, h}, name));
}

// A final picture of the given size whose animator enters "Happy" on the "Happy_End" trigger.
inline void RegisterFinalPicture(const std::string& name, float w, float h) {
    engine::Resources::RegisterTemplate(name, [w, h](engine::GameObject& root) {
        root.Rect().sizeDelta = {w, h};
        root.AddComponent<engine::Image>();
        auto controller = std::make_shared<engine::AnimatorController>();
        const int trigger = controller->AddParameter("Happy_End", engine::AnimatorParameterKind::Trigger);
        engine::AnimatorState idle;
        idle.name = "Idle";
        const int idleIndex = controller->AddState(idle);
        engine::AnimatorState happy;
        happy.name = "Happy";
        happy.duration = 100;
        // Like the shipped pictures, the happy end animates the picture's own scale around 1.
        engine::AnimationTrack bounce;
        bounce.property = engine::AnimatedProperty::Scale;
        bounce.keys = {{0, {1, 1, 0, 0}}, {100, {1, 1, 0, 0}}};
        happy.tracks.push_back(bounce);
        const int happyIndex = controller->AddState(happy);
        controller->SetDefaultState(idleIndex);
        engine::AnimatorTransition t;
        t.from = -1;
        t.to = happyIndex;
        t.condition = engine::AnimatorTransition::Condition::Trigger;
        t.parameter = trigger;
        controller->AddTransition(t);
        root.AddComponent<engine::Animator>()->SetController(controller);
    });
}

// What the menu shows of the levels: blank thumbnails of their size, final pictures of 256 units a piece,
// and the cover of pieces not completed.
inline void AddMenuArt(const std::vector<TestLevel>& levels) {
    for (const TestLevel& l : levels) {
        for (int i = 0; i < l.columns * l.rows; ++i)
            AddBlankSprite(l.PieceName(i) + "_thumbnail", float(l.thumbnailWidth), float(l.thumbnailHeight));
        RegisterFinalPicture(l.name, 256.0f * float(l.columns), 256.0f * float(l.rows));
    }
    AddBlankSprite("pattern_hidden", 64, 32);
}

// Every piece of process-wide state a game test may have changed: the world and its scenes, clocks, input,
// loaded resources and the catalogue, the selection, transfer values, the analytics helper and the SDK
// stand-ins. The store and the analytics folder are each world's own.
inline void ResetGameState() {
    engine::World::Shutdown();
    engine::EventSystem::Reset();
    engine::Time::Reset();
    engine::Input::Reset();
    engine::Resources::Clear();
    AllLevelsData::Reset();
    AnalyticsHelper::Reset();
    PlayerData::ResetSelection();
    TransferData::DeleteAll();
    engine::Screen::SetSize(1080, 1920);
    services::AnalyticsSdk::SetInstance(nullptr);
    services::SocialSdk::SetInstance(nullptr);
    services::ReviewClient::SetFactory({});
    services::LocalReviewClient::Reset();
}

// A store as a player who has seen the tutorials (and, if asked, finished the onboarding) would have, so that
// no guide keeps pointing. Needs the catalogue loaded when onboardingDone is set.
inline std::unique_ptr<engine::StoreBackend> PresetStore(bool onboardingDone) {
    engine::StoreValues values;
    values[PlayerData::HAS_PLAYED_MENU_TUTORIAL] = 1;
    values[PlayerData::HAS_PLAYED_LEVEL_SELECT_TUTORIAL] = 1;
    if (onboardingDone)
        for (const LevelData* level : GameConfig::Instance()->OnboardingLevels())
            for (const PieceData* piece : level->Pieces())
                values[piece->MatchKey()] = 0.9f;
    auto backend = std::make_unique<engine::MemoryStoreBackend>();
    std::string why;
    backend->Save(values, why);
    return backend;
}

// The names of the images, active or not, that take touches without being a control's hit area.
inline std::multiset<std::string> TouchTakingDecorations() {
    std::multiset<std::string> names;
    for (engine::Image* image : engine::FindObjectsOfType<engine::Image>(true))
        if (image->raycastTarget && !image->gameObject()->GetComponent<engine::Selectable>())
            names.insert(image->gameObject()->Name());
    return names;
}

} // namespace gametest
