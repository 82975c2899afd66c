// lang::Class and the registry: creation by name, unknown names, shared names, and the registry's
// life from the first class object to the last.
#include "lang/Class.h"

#include "lang/StartupGlobal.h"
#include "util/Hashtable.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Class objects enter a process-wide registry when they are built and leave it when they are
// destroyed, and the tests look them up through forName. Widget and Gadget each nest a class
// object whose newInstance makes the matching object. The registry is shared by all the tests
// here, and several check that it is null, so each test has to let go of its class objects before
// it ends.
class Widget : public lang::Object {
public:
    bool isInstanceOf(const char* className) const override {
        return std::strcmp(className, "Widget") == 0 || Object::isInstanceOf(className);
    }
    const char* getClassName() const override { return "Widget"; }

    class WidgetClass : public lang::Class {
    public:
        explicit WidgetClass(const char* name = "Widget") : Class(name) {}
        lang::Object* newInstance() override { return new Widget(); }
    };
};

class Gadget : public lang::Object {
public:
    const char* getClassName() const override { return "Gadget"; }

    class GadgetClass : public lang::Class {
    public:
        GadgetClass() : Class("Widget") {} // deliberately the same name as Widget's
        lang::Object* newInstance() override { return new Gadget(); }
    };
};

TEST(Class, CreatesByNameAndFailsCleanlyOnUnknownNames) {
    EXPECT_EQ(nullptr, lang::Class::registry()) << "no class object exists yet";
    EXPECT_EQ(nullptr, lang::Class::forName("Widget")) << "no registry";
    {
        Widget::WidgetClass widgetClass;
        Widget::WidgetClass spriteClass("Sprite"); // one class under another name
        lang::Class* found = lang::Class::forName("Widget");
        // A fatal check, because found is dereferenced below.
        ASSERT_EQ(&widgetClass, found);
        EXPECT_EQ(&spriteClass, lang::Class::forName(lang::String("Sprite")));
        lang::Object* made = found->newInstance();
        EXPECT_STREQ("Widget", made->getClassName());
        // addRef returns the new count, 2, so taking 1 off gives the count newInstance handed
        // over. The two releases then drop this extra reference and the caller's own.
        EXPECT_EQ(1, made->addRef() - 1) << "one reference, the caller's";
        made->release();
        made->release();

        // The lookup wants the exact name: case and a trailing space count, the C++ class name is
        // no key, and Gadget has no class object in this test.
        struct Case {
            const char* name;
        } unknown[] = {{"widget"}, {"Widget "}, {""}, {"WidgetClass"}, {"Gadget"}};
        for (const Case& c : unknown) {
            EXPECT_EQ(nullptr, lang::Class::forName(c.name)) << "'" << c.name << "'";
        }
        EXPECT_TRUE(widgetClass.isInstanceOf("Class"));
        EXPECT_TRUE(widgetClass.isInstanceOf("Object"));
        // WidgetClass overrides neither identity method, so it answers as "Class"; the name it was
        // registered under comes from getName.
        EXPECT_STREQ("Class", widgetClass.getClassName());
        EXPECT_STREQ("Widget", widgetClass.getName().getBytes());
    }
    EXPECT_EQ(nullptr, lang::Class::registry()) << "released with the last class object";
    EXPECT_EQ(nullptr, lang::Class::forName("Widget"));
}

TEST(Class, TheNewerOfTwoClassObjectsUnderOneNameIsFound) {
    Widget::WidgetClass older;
    {
        // The inner block ends the newer object while the older one still lives, which is the
        // order this test is about.
        Gadget::GadgetClass newer;
        EXPECT_EQ(&newer, lang::Class::forName("Widget"));
        // Both objects stay registered under the one name, so removing the newer uncovers the
        // older instead of leaving the name unknown.
        EXPECT_EQ(2, lang::Class::registry()->size());
    }
    EXPECT_EQ(&older, lang::Class::forName("Widget")) << "the older one is found again";
}

TEST(Class, ARegistryIsMadeAgainAfterTheLastOneWent) {
    { Widget::WidgetClass first; }
    EXPECT_EQ(nullptr, lang::Class::registry());
    Widget::WidgetClass again;
    ASSERT_NE(nullptr, lang::Class::registry());
    EXPECT_EQ(&again, lang::Class::forName("Widget"));
}

// Class objects with static storage are start-up globals: built by the start-up, not before.
lang::StartupGlobal<Widget::WidgetClass> widgetClassObject;

TEST(Class, AStartupClassObjectRegistersWhenBuilt) {
    EXPECT_EQ(nullptr, lang::Class::forName("Widget"));
    widgetClassObject.build();
    EXPECT_EQ(&widgetClassObject.get(), lang::Class::forName("Widget"));
    // Static storage would keep this class object registered past the test, so it is destroyed by
    // hand.
    widgetClassObject.destroy();
    EXPECT_EQ(nullptr, lang::Class::registry());
}

} // namespace
