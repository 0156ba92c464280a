/*
 * Checks how an Image chooses between a material it shares with others and one of its own, and how
 * a Material keeps its properties. SetMaterial hands the same object to several images; the first
 * call of material() makes a private copy, which RenderMaterial then returns in place of the
 * shared one. The property test works on a bare Material and sets up no element to draw it.
 */
#include "UiFixture.h"

namespace uitest {
namespace {

class UiMaterialTest : public UiFixture {};

TEST_F(UiMaterialTest, OwnCopyIsIndependentOfTheSharedMaterial) {
    auto shared = std::make_shared<Material>("tiled_cover");
    shared->SetVector("_Offset", {1, 2, 0, 0});
    auto* a = ImageBox("A", 0, 0, 10, 10)->GetComponent<Image>();
    auto* b = ImageBox("B", 0, 0, 10, 10)->GetComponent<Image>();
    a->SetMaterial(shared);
    b->SetMaterial(shared);
    EXPECT_EQ(a->RenderMaterial(), shared.get());

    // Asking is enough to make the copy: from here a renders with own, while b still renders with
    // shared.
    Material* own = a->material();
    EXPECT_NE(own, shared.get());
    EXPECT_EQ(a->material(), own) << "made once, then kept";
    EXPECT_EQ(own->Effect(), "tiled_cover");
    EXPECT_EQ(own->GetVector("_Offset"), (Vec4{1, 2, 0, 0}));
    own->SetVector("_Offset", {5, 0, 0, 0});
    // This name was never set on shared, so the copy must also keep newly added properties to
    // itself.
    own->SetInt("_StencilComp", 6);
    EXPECT_EQ(shared->GetVector("_Offset"), (Vec4{1, 2, 0, 0}));
    EXPECT_FALSE(shared->HasProperty("_StencilComp"));
    EXPECT_EQ(a->RenderMaterial(), own);
    EXPECT_EQ(b->RenderMaterial(), shared.get());

    // A copy of the element gets a copy of the own material, not the same one.
    GameObject* copy = Instantiate(a->gameObject());
    auto* ca = copy->GetComponent<Image>();
    ASSERT_TRUE(ca->HasOwnMaterial());
    EXPECT_NE(ca->material(), own);
    ca->material()->SetVector("_Offset", {9, 9, 9, 9});
    EXPECT_EQ(own->GetVector("_Offset"), (Vec4{5, 0, 0, 0}));

    // A new shared material drops the own copy.
    a->SetMaterial(shared);
    EXPECT_FALSE(a->HasOwnMaterial());
    // Without any material the own copy starts from the default effect.
    EXPECT_EQ(ImageBox("C", 0, 0, 1, 1)->GetComponent<Image>()->material()->Effect(),
              Material::c_DefaultEffect);
}

TEST_F(UiMaterialTest, PropertiesAndRevision) {
    Material m;
    EXPECT_EQ(m.GetFloat("_Alpha"), 0.0f);
    EXPECT_EQ(m.GetTexture("_MainTex"), nullptr);
    EXPECT_FALSE(m.HasFloat("_Alpha"));
    uint64_t r0 = m.Revision();
    m.SetFloat("_Alpha", 0.5f);
    m.SetFloat("_Alpha", 0.5f);
    // The second call writes the value already there and still counts, hence r0 + 2 and not r0 +
    // 1.
    EXPECT_EQ(m.Revision(), r0 + 2) << "every set counts";
    auto tex = std::make_shared<Texture>(2, 2);
    m.SetTexture("_MainTex", tex);
    EXPECT_EQ(m.GetTexture("_MainTex"), tex);
    EXPECT_TRUE(m.HasProperty("_MainTex"));
    EXPECT_TRUE(m.HasFloat("_Alpha"));
    EXPECT_FALSE(m.HasInt("_Alpha"));
}

} // namespace
} // namespace uitest
