// The class registry and the component palette.
#include <gtest/gtest.h>

#include "TestClasses.h"
#include "platform/core/ClassRegistry.h"
#include "platform/core/Exceptions.h"

using namespace orbel;

using namespace orbel_test;

namespace {

// Checks registration, lookup and palette pages against ClassInfo constants that are compared by
// address, so a result must be the very object registered, not one with an equal name. The
// registry outlives each test, so the fixture takes out what a test may have left there.
const plat::ClassInfo kGadget{"TGadget", &TComponent::StaticClassInfo(), {},
                              [](TComponent* owner) -> TComponent* { return new TComponent(owner); }};
const plat::ClassInfo kWidget{"TWidget", &TComponent::StaticClassInfo()};
// Shares its name with kGadget but is a distinct object, which makes the name clash below.
const plat::ClassInfo kOtherGadget{"TGadget", &TComponent::StaticClassInfo()};

class ClassRegistryTest : public ::testing::Test {
protected:
    // Also runs when a test registered neither class or removed one itself, so UnregisterClass
    // must accept a class that is absent.
    void TearDown() override {
        UnregisterClass(kGadget);
        UnregisterClass(kWidget);
    }
};

TEST_F(ClassRegistryTest, NothingIsRegisteredByItself) {
    EXPECT_EQ(FindClass("TComponent"), nullptr);
    EXPECT_EQ(FindClass("TPersistent"), nullptr);
    EXPECT_EQ(FindClass("TTestHidden"), nullptr);
    EXPECT_TRUE(PaletteComponents("Samples").empty());
}

TEST_F(ClassRegistryTest, FindsARegisteredClassByItsExactName) {
    RegisterClass(kGadget);
    EXPECT_EQ(FindClass("TGadget"), &kGadget);
    EXPECT_EQ(FindClass("tgadget"), nullptr);
    EXPECT_EQ(FindClass("TGadge"), nullptr);
    UnregisterClass(kGadget);
    EXPECT_EQ(FindClass("TGadget"), nullptr);
}

TEST_F(ClassRegistryTest, RegisteringTwiceIsHarmlessButANameBelongsToOneClass) {
    RegisterClass(kGadget);
    RegisterClass(kGadget);
    EXPECT_THROW(RegisterClass(kOtherGadget), EComponentError);
    EXPECT_EQ(FindClass("TGadget"), &kGadget);
    // The null entry makes the call throw; whether or not kWidget got in first, TearDown removes
    // it.
    EXPECT_THROW(RegisterClasses({&kWidget, nullptr}), EComponentError);
}

TEST_F(ClassRegistryTest, PalettePagesListTheirClassesInOrder) {
    RegisterComponents("Gadgets", {&kWidget, &kGadget});
    RegisterComponents("Gadgets", {&kGadget});  // already there: not added twice
    // Registration order, not alphabetical: TWidget stays ahead of TGadget.
    EXPECT_EQ(PaletteComponents("Gadgets"), (std::vector<const plat::ClassInfo*>{&kWidget, &kGadget}));
    EXPECT_EQ(FindClass("TWidget"), &kWidget);  // the palette registers its classes
    EXPECT_TRUE(PaletteComponents("gadgets").empty());
    auto pages = PalettePages();
    EXPECT_NE(std::find(pages.begin(), pages.end(), "Gadgets"), pages.end());

    // Unregistering also takes the class off its palette page.
    UnregisterClass(kWidget);
    EXPECT_EQ(PaletteComponents("Gadgets"), (std::vector<const plat::ClassInfo*>{&kGadget}));
}

}  // namespace
