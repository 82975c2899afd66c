// GenericDialog: the delete question and the duplicate-name notice of the profile chooser.
#include "game/dialogs/GenericDialog.h"

#include "game/dialogs/MenuDialogChildren.h"
#include "sprite/NewFontSprite.h"

#include <cstring>

using namespace menuchildren;

namespace {

constexpr int KeyEnter = 13;
// The message is wrapped to the box's text column, its lines set a little closer than the
// font's default. Its letters keep the font's own spacing: a negative letter spacing spreads
// them apart (the spacing is taken off every advance), which stood out against every other box.
constexpr int MessageWidth = 310;
constexpr int MessageLineSpacing = -2;
constexpr int MessageLetterSpacing = 0;

void showButton(sprite::SpriteBase* button, bool on) {
    setButtonEnabled(button, on);
    show(button, on);
}

} // namespace

lang::StartupGlobal<GenericDialog::GenericDialogClass> GenericDialog::classObject;

lang::Object* GenericDialog::GenericDialogClass::newInstance() {
    return new GenericDialog();
}

GenericDialog::GenericDialog() : sprite::DialogSprite(false), defaultButton(nullptr) {}

bool GenericDialog::isInstanceOf(const char* className) const {
    return std::strcmp(className, "GenericDialog") == 0 || DialogSprite::isInstanceOf(className);
}

void GenericDialog::setup(int kind, const lang::String& message, const lang::String&,
                          const lang::String& firstResult, const lang::String& secondResult) {
    result1 = firstResult;
    result2 = secondResult;
    defaultButton = nullptr;
    show(getSprite("deleteplayertitle"), false);
    show(getSprite("duplicateplayer"), false);
    if (kind == DELETE_QUESTION) {
        show(getSprite("deleteplayertitle"), true);
        showButton(getSprite("b2Cancel"), true);
        showButton(getSprite("b1Delete"), true);
        showButton(getSprite("b1OK"), false);
        showButton(getSprite("b1Clear"), false);
        defaultButton = getSprite("b1Delete");
    } else if (kind == DUPLICATE_NOTICE) {
        show(getSprite("duplicateplayer"), true);
        showButton(getSprite("b1OK"), true);
        showButton(getSprite("b2Cancel"), false);
        showButton(getSprite("b1Delete"), false);
        showButton(getSprite("b1Clear"), false);
        defaultButton = getSprite("b1OK");
    }
    sprite::SpriteBase* text = getSprite("messageText");
    if (text != nullptr && text->isInstanceOf("NewFontSprite")) {
        auto* font = static_cast<sprite::NewFontSprite*>(text);
        // The spacing first: the text wraps as it is set, and a break made at the old letter
        // spacing would stay in the text, leaving a word on a line of its own.
        font->setLineSpacing(MessageLineSpacing);
        font->setLetterSpacing(MessageLetterSpacing);
        font->setText(message);
        font->wrap(MessageWidth);
    }
}

int GenericDialog::filterResult(const lang::String& buttonName, lang::String* outName) {
    const bool first = buttonName.startsWith("b1");
    if (!first && !buttonName.startsWith("b2"))
        return NOT_HANDLED;
    setVisible(false);
    *outName = first ? result1 : result2;
    return RESULT;
}

int GenericDialog::keyPressed(int key) {
    if (key != KeyEnter || !isShown(defaultButton))
        return NOT_HANDLED;
    lang::String answer;
    if (filterResult(defaultButton->getName(), &answer) != RESULT)
        return NOT_HANDLED;
    resultName = answer;
    return RESULT;
}
