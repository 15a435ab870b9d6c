// Hostile descriptions: huge names give short messages, long dotted paths and odd line ends are
// read as they stand, a root of the wrong class is refused before anything exists, a root class
// with a built-in description gives the text's component, not both, descriptions of too many
// objects or values are refused before anything exists, and only regular files are read.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "support/HostileFiles.h"

#include "TestClasses.h"
#include "platform/core/ClassRegistry.h"
#include "platform/core/Exceptions.h"
#include "platform/core/FormReader.h"
#include "platform/core/Resources.h"

using namespace orbel;

using namespace orbel_test;

namespace {

// A form class that reads its built-in description in its constructor, as a program's forms do.
class TBuiltInForm : public TTestForm {
public:
    ORBEL_PUBLISHED(TBuiltInForm)
    explicit TBuiltInForm(TComponent* AOwner) : TTestForm(AOwner) { ReadInheritedComponent("TBUILTINFORM", this); }
};

const plat::ClassInfo& TBuiltInForm::StaticClassInfo() {
    static const plat::ClassInfo info = plat::Creatable<TBuiltInForm, TTestForm>();
    return info;
}

const char kBuiltIn[] =
    "object BuiltIn: TBuiltInForm\n  Caption = 'built in'\n  object Item1: TTestItem\n    Count = 1\n  end\nend\n";
const plat::ResourceRegistration kBuiltInRes(
    "TBUILTINFORM", {reinterpret_cast<const unsigned char*>(kBuiltIn), sizeof kBuiltIn - 1});

void RegularText(const std::string& path, const std::string& text) {
    FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs(text.c_str(), f);
    std::fclose(f);
}

class FormReaderLimits : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterTestClasses();
        RegisterClass(TBuiltInForm::StaticClassInfo());
        FLive = LiveCount();
    }
    void TearDown() override { EXPECT_EQ(LiveCount(), FLive) << "test components left alive"; }

    // The message of the EReadError that reading `text` into a new root raises.
    static std::string ErrorOf(const std::string& text) {
        try {
            delete CreateComponentFromText(text, nullptr);
        } catch (const EReadError& e) {
            return e.Message();
        }
        ADD_FAILURE() << "no error";
        return {};
    }

private:
    int FLive = 0;
};

TEST_F(FormReaderLimits, HugeNamesGiveShortMessages) {
    const std::string huge(2 << 20, 'N');
    const std::string bigClass = "T" + std::string(1 << 20, 'C');
    const struct {
        std::string text;
        const char* mentions;
    } cases[] = {
        {"object Form1: TTestForm\n  " + huge + " = 1\nend\n", "has no property 'NNN"},
        {"object Form1: TTestForm\n  Style." + huge + " = 1\nend\n", "has no property 'NNN"},
        {"object Form1: TTestForm\n  Caption = " + huge + "\nend\n", "a string expected but identifier 'NNN"},
        {"object Form1: TTestForm\n  Width = " + huge + "\nend\n", "'NNN"},
        {"object Form1: TTestForm\n  " + huge + " 1\nend\n", "'=' expected"},
        {"object Form1: " + bigClass + "\nend\n", "class TCCC"},
        {"object Form1: TTestForm\n  object Item: " + bigClass + "\n  end\nend\n", "class TCCC"},
        {"object " + huge + ": " + bigClass + "\nend\n", "object 'NNN"},
        {"object Form1: TTestForm\n  object " + huge + ": TTestItem\n    Count = x\n  end\nend\n", "property 'NNN"},
        {"object Form1: TTestForm\n  object " + huge + ": TTestItem\n  end\n  object " + huge +
             ": TTestItem\n  end\nend\n",
         "A component named NNN"},
        {"object Form1: TTestForm\n  Caption = '" + huge + "' +\nend\n", "string expected but 'end' found"},
    };
    for (const auto& c : cases) {
        const std::string message = ErrorOf(c.text);
        SCOPED_TRACE(message.substr(0, 400));
        EXPECT_LT(message.size(), 400u);
        EXPECT_NE(message.find(c.mentions), std::string::npos);
    }
}

TEST_F(FormReaderLimits, LongDottedPathsAreReadAndCutInMessages) {
    std::string path = "Style";
    for (int i = 0; i < 40000; ++i) path += ".Inner";
    const std::string message = ErrorOf("object Form1: TTestForm\n  " + path + ".Value = 1\nend\n");
    EXPECT_EQ(message.rfind("Line 2: property 'Form1.Style.Inner.Inner.", 0), 0u) << message.substr(0, 200);
    EXPECT_LT(message.size(), 300u);
    EXPECT_NE(message.find("...': "), std::string::npos) << message;
    EXPECT_NE(message.find("has no property 'Inner'"), std::string::npos) << message;

    // A path that stays short is named whole.
    EXPECT_EQ(ErrorOf("object Form1: TTestForm\n  Style.Inner.Nope = 1\nend\n"),
              "Line 2: property 'Form1.Style.Inner.Nope': class TTestInner has no property 'Nope'");
}

TEST_F(FormReaderLimits, EveryLineEndCounts) {
    const struct {
        const char* eol;
    } cases[] = {{"\n"}, {"\r\n"}, {"\r"}};
    for (const auto& c : cases) {
        const std::string eol = c.eol;
        SCOPED_TRACE(testing::PrintToString(eol));
        const std::string text = "object Form1: TTestForm" + eol + "  Caption = 'a'" + eol + "  Width = 2" + eol +
                                 "  Nope = 1" + eol + "end" + eol;
        EXPECT_EQ(ErrorOf(text), "Line 4: property 'Form1.Nope': class TTestForm has no property 'Nope'");
    }
    // A string still ends at a lone CR.
    EXPECT_EQ(ErrorOf("object Form1: TTestForm\r  Caption = 'a\r'\rend\r"),
              "Line 2: property 'Form1.Caption': unterminated string");
}

TEST_F(FormReaderLimits, ARootOfTheWrongClassIsRefusedBeforeAnythingExists) {
    const int live = LiveCount();
    try {
        CreateComponentFromText("object O: TTestItem\n  Count = 1\nend\n", nullptr, &TTestForm::StaticClassInfo());
        FAIL() << "no error";
    } catch (const EReadError& e) {
        EXPECT_EQ(e.Message(), "Line 1: object 'O': the root must be a TTestForm, not a TTestItem");
    }
    EXPECT_EQ(LiveCount(), live);
    // A derived class is one.
    TComponent* root = CreateComponentFromText("object F: TBuiltInForm\nend\n", nullptr, &TTestForm::StaticClassInfo());
    EXPECT_EQ(root->ClassName(), "TBuiltInForm");
    delete root;
}

TEST_F(FormReaderLimits, ATextOfAClassWithABuiltInDescriptionGivesTheTextsComponent) {
    // Made in code, the form reads its built-in description.
    {
        TBuiltInForm form(nullptr);
        EXPECT_EQ(form.Name(), "BuiltIn");
        EXPECT_EQ(form.Caption, "built in");
        ASSERT_NE(form.Item1, nullptr);
        EXPECT_EQ(form.Item1->Count, 1);
    }
    // Made from a text, it is what the text says, and only that.
    TComponent* root = CreateComponentFromText(
        "object FromText: TBuiltInForm\n  object Item1: TTestItem\n    Count = 7\n  end\n  object Item2: TTestItem\n  "
        "end\nend\n",
        nullptr);
    auto* form = dynamic_cast<TBuiltInForm*>(root);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->Name(), "FromText");
    EXPECT_EQ(form->Caption, "");
    EXPECT_EQ(form->ComponentCount(), 2);
    ASSERT_NE(form->Item1, nullptr);
    EXPECT_EQ(form->Item1->Count, 7);
    delete root;
    // The next one made in code reads its built-in description again.
    TBuiltInForm again(nullptr);
    EXPECT_EQ(again.Caption, "built in");
}

TEST_F(FormReaderLimits, TooManyObjectsOrValuesAreRefusedBeforeAnythingExists) {
    const auto objects = [](int count) {
        std::string text = "object Form1: TTestForm\n";
        for (int i = 1; i < count; ++i) text += "object I" + std::to_string(i) + ": TTestItem\nend\n";
        return text + "end\n";
    };
    TComponent* most = CreateComponentFromText(objects(10000), nullptr);
    EXPECT_EQ(most->ComponentCount(), 9999);
    delete most;
    const int live = LiveCount();
    EXPECT_EQ(ErrorOf(objects(10001)), "Line 20000: object 'Form1': more than 10000 objects in one description");
    // Millions of them are refused as fast: nothing is made for the first ten thousand either.
    EXPECT_NE(ErrorOf(objects(200000)).find("more than 10000 objects"), std::string::npos);
    EXPECT_EQ(LiveCount(), live);

    std::string values = "object Form1: TTestForm\n";
    for (int i = 0; i < 1000000; ++i) values += "Width = 1\n";
    TComponent* root = CreateComponentFromText(values + "end\n", nullptr);
    delete root;
    EXPECT_EQ(ErrorOf(values + "Width = 1\nend\n"),
              "Line 1000002: object 'Form1': more than 1000000 values in one description");
}

// Every path that names anything but a regular file is refused at once, saying what it names;
// nothing waits on a FIFO, nothing reads a device without end.
TEST_F(FormReaderLimits, OnlyRegularFilesAreRead) {
    const HostileFiles files;
    for (const HostileFile& f : files.All()) {
        SCOPED_TRACE(f.kind);
        const std::string message = files.WithoutWaiting([&]() -> std::string {
            try {
                delete ReadComponentFile(f.path, nullptr);
            } catch (const EReadError& e) {
                return e.Message();
            }
            return "no error";
        });
        EXPECT_EQ(message, f.path + ": cannot read: " + f.says);
    }
    // A regular file is read, also through a link; a missing one says so.
    const std::string good = (files.Folder() / "good.dfm").string(), link = (files.Folder() / "link.dfm").string();
    {
        RegularText(good, "object Form1: TTestForm\n  Caption = 'read'\nend\n");
        std::filesystem::create_symlink(good, link);
    }
    for (const std::string& path : {good, link}) {
        TComponent* root = ReadComponentFile(path, nullptr);
        EXPECT_EQ(static_cast<TTestForm*>(root)->Caption, "read");
        delete root;
    }
    try {
        ReadComponentFile(good + ".missing", nullptr);
        ADD_FAILURE() << "no error";
    } catch (const EReadError& e) {
        EXPECT_EQ(e.Message(), good + ".missing: cannot read: No such file or directory");
    }
}

}  // namespace
