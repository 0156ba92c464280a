#include "utils/FacebookInitializer.h"
#include "ServicesTestWorld.h"
#include "services/social/LocalSocialSdk.h"

using servicestest::ServicesWorld;

namespace {

class UtilsFacebookInitializer : public ServicesWorld {
  protected:
    void SetUp() override {
        ServicesWorld::SetUp();
        auto sdk = std::make_unique<services::LocalSocialSdk>();
        // The raw pointer is taken before ownership moves to SocialSdk; it is good only until the
        // instance is replaced in TearDown.
        m_Sdk = sdk.get();
        services::SocialSdk::SetInstance(std::move(sdk));
        Boot(0);
    }
    void TearDown() override {
        // The base tears down first, while the SDK is still in place.
        ServicesWorld::TearDown();
        services::SocialSdk::SetInstance(nullptr);
    }
    services::LocalSocialSdk* m_Sdk = nullptr;
};

TEST_F(UtilsFacebookInitializer, InitialisesAtStartAndActivatesOnEveryReturn) {
    FacebookInitializer::Create();
    // Counted before any frame has run: the request goes out during Create, and the activation
    // follows with the next frame.
    EXPECT_EQ(m_Sdk->InitCalls(), 1);
    Frames();
    EXPECT_EQ(m_Sdk->Activations(), 1);

    engine::Application::SetPaused(true); // going into the background does nothing
    EXPECT_EQ(m_Sdk->Activations(), 1);
    engine::Application::SetPaused(false);
    EXPECT_EQ(m_Sdk->Activations(), 2);
    EXPECT_EQ(m_Sdk->InitCalls(), 1);

    LoadScene(1);
    engine::Application::SetPaused(true);
    engine::Application::SetPaused(false);
    EXPECT_EQ(m_Sdk->Activations(), 3);
}

// No frame runs between creation and return, so the first request is still open when the second
// goes out.
TEST_F(UtilsFacebookInitializer, ReturnBeforeInitialisationEndsStartsAnother) {
    FacebookInitializer::Create();
    engine::Application::SetPaused(true);
    engine::Application::SetPaused(false);
    EXPECT_EQ(m_Sdk->InitCalls(), 2);
    Frames();
    EXPECT_TRUE(m_Sdk->IsInitialized());
    EXPECT_EQ(m_Sdk->Activations(), 2); // each initialisation activates on completion
}

TEST_F(UtilsFacebookInitializer, FailedInitialisationIsRetriedAtTheNextReturn) {
    m_Sdk->SetFailInitialization(true);
    FacebookInitializer::Create();
    Frames(2);
    EXPECT_FALSE(m_Sdk->IsInitialized());
    // A failed initialisation must not activate, so the single activation at the end comes from
    // the retry.
    EXPECT_EQ(m_Sdk->Activations(), 0);

    m_Sdk->SetFailInitialization(false);
    engine::Application::SetPaused(true);
    engine::Application::SetPaused(false);
    Frames();
    EXPECT_EQ(m_Sdk->InitCalls(), 2);
    EXPECT_EQ(m_Sdk->Activations(), 1);
}

TEST_F(UtilsFacebookInitializer, FirstInstanceIsKeptAtTheTopLevelAndOthersRemoveThemselves) {
    auto* holder = engine::GameObject::Create("Holder");
    auto* nested = engine::GameObject::Create("Nested", holder);
    auto* first = nested->AddComponent<FacebookInitializer>();
    EXPECT_EQ(FacebookInitializer::Instance(), first);
    // The component moves its own object out of Holder to the top level and marks it to outlive
    // scene loads.
    EXPECT_EQ(nested->Parent(), nullptr);
    EXPECT_TRUE(nested->SurvivesLoads());

    FacebookInitializer::Create();
    // A Ref turns false once its object is destroyed, which is how the removal is seen after the
    // next frame.
    engine::Ref<FacebookInitializer> second =
        engine::GameObject::Find("Facebook Initializer")->GetComponent<FacebookInitializer>();
    Frames();
    EXPECT_FALSE(second);
    EXPECT_EQ(FacebookInitializer::Instance(), first);
    EXPECT_EQ(m_Sdk->InitCalls(), 1);

    LoadScene(1);
    engine::Application::SetPaused(true);
    engine::Application::SetPaused(false);
    // One activation from the initialisation and one from the return. A second instance still
    // listening would have made it three.
    EXPECT_EQ(m_Sdk->Activations(), 2);
}

} // namespace
