// Every class with a published table: an object of it gives the name its table gives, and the
// table its class gives. (A class derived in code without a name of its own reports its own C++ name.)
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "app/Unit1.h"
#include "platform/ui/ExtCtrls.h"
#include "support/HeadlessApp.h"

using namespace orbel;

namespace {

struct ClassCase {
    const plat::ClassInfo& info;
    std::function<TPersistent*()> make;  // for classes a description cannot create by name
};

template <class C>
ClassCase Made() {
    return {C::StaticClassInfo(), [] { return new C(); }};
}

template <class C>
ClassCase MadeWithOwner() {
    return {C::StaticClassInfo(), [] { return new C(nullptr); }};
}

ClassCase ByName(const plat::ClassInfo& info) { return {info, nullptr}; }

TEST(ClassNames, EveryPublishedClassReportsTheNameOfItsTable) {
    orbel_test::HeadlessApp app;
    const ClassCase cases[] = {
        Made<TPersistent>(),
        Made<TFont>(),
        Made<TCoolGradient>(),
        Made<TColorsStyle>(),
        MadeWithOwner<TControl>(),
        MadeWithOwner<TWinControl>(),
        MadeWithOwner<TCustomControl>(),
        MadeWithOwner<TCustomForm>(),
        MadeWithOwner<TApplication>(),
        ByName(TComponent::StaticClassInfo()),
        ByName(TTimer::StaticClassInfo()),
        ByName(TGroupBox::StaticClassInfo()),
        ByName(TForm::StaticClassInfo()),
        ByName(TOrbel::StaticClassInfo()),
        ByName(TForm1::StaticClassInfo()),
    };
    for (const ClassCase& c : cases) {
        SCOPED_TRACE(std::string(c.info.Name));
        ASSERT_EQ(c.make == nullptr, c.info.Create != nullptr) << "created by name exactly when it has a factory";
        std::unique_ptr<TPersistent> object(c.make ? c.make() : c.info.Create(nullptr));
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->ClassName(), c.info.Name);
        EXPECT_EQ(&object->GetClassInfo(), &c.info);
    }
}

}  // namespace
