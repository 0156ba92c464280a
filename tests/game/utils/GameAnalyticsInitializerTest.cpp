/*
 * Boots into the menu (scene 0) or the game (scene 1) and checks when the analytics start-up
 * object appears and how often the service is initialised. The object is created only in the menu,
 * initialises one frame after it starts and disappears with that scene. It comes once per launch,
 * so a later visit to the menu brings no second one. The last test runs the common registration of
 * all three service objects.
 */
#include "utils/GameAnalyticsInitializer.h"
#include "ServicesTestWorld.h"
#include "utils/FacebookInitializer.h"
#include "utils/InAppReview.h"
#include "utils/ServiceStartup.h"

using servicestest::ServicesWorld;

namespace {

constexpr const char* c_Initialize = R"({"kind": "initialize"})";

class UtilsGameAnalyticsInitializer : public ServicesWorld {
  protected:
    static bool HasInitializer() { return engine::GameObject::Find("GameAnalytics Initializer") != nullptr; }
    // Counts the lines that equal the initialise entry exactly, so other events do not matter.
    long Initializations() const {
        auto lines = AnalyticsLines();
        return std::count(lines.begin(), lines.end(), c_Initialize);
    }
};

TEST_F(UtilsGameAnalyticsInitializer, InTheMenuInitialisesOneFrameAfterStarting) {
    // Registered before Boot, because booting the first scene is what runs the start-up
    // operations.
    engine::SceneManager::RegisterStartupOperation(&GameAnalyticsInitializer::Create);
    Boot(0);
    EXPECT_TRUE(HasInitializer());
    Frames(); // the component starts and waits one frame
    EXPECT_EQ(Initializations(), 0);
    Frames();
    EXPECT_EQ(Initializations(), 1);

    // An ordinary object of the menu scene: gone with it, and never made again in this launch.
    LoadScene(1);
    EXPECT_FALSE(HasInitializer());
    LoadScene(0);
    Frames(3);
    EXPECT_FALSE(HasInitializer());
    EXPECT_EQ(Initializations(), 1);
}

TEST_F(UtilsGameAnalyticsInitializer, InTheGameSceneWaitsForTheMenu) {
    engine::SceneManager::RegisterStartupOperation(&GameAnalyticsInitializer::Create);
    Boot(1);
    EXPECT_FALSE(HasInitializer());
    // A scene load alone must not create the object; only arriving in the menu does.
    LoadScene(1); // game to game: still waiting
    Frames(3);
    EXPECT_FALSE(HasInitializer());
    EXPECT_EQ(Initializations(), 0);

    LoadScene(0);
    EXPECT_TRUE(HasInitializer());
    Frames(2);
    EXPECT_EQ(Initializations(), 1);

    // Leaving the menu removes the object, and coming back must not create or initialise it again.
    LoadScene(1);
    LoadScene(0);
    Frames(3);
    EXPECT_FALSE(HasInitializer());
    EXPECT_EQ(Initializations(), 1);
}

TEST_F(UtilsGameAnalyticsInitializer, ServiceStartupCreatesTheThreeObjects) {
    RegisterServiceStartup();
    Boot(0);
    EXPECT_TRUE(HasInitializer());
    ASSERT_NE(InAppReview::Instance(), nullptr);
    EXPECT_EQ(InAppReview::Instance()->gameObject()->Name(), "InApp Reviewer");
    ASSERT_NE(FacebookInitializer::Instance(), nullptr);
    EXPECT_EQ(FacebookInitializer::Instance()->gameObject()->Name(), "Facebook Initializer");

    // The review prompt and the social SDK object survive scene loads.
    LoadScene(1);
    EXPECT_NE(engine::GameObject::Find("InApp Reviewer"), nullptr);
    EXPECT_NE(engine::GameObject::Find("Facebook Initializer"), nullptr);
}

} // namespace
