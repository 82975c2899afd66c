// The exit confirmation box.
#include "game/dialogs/ExitDialog.h"

#include <cstring>

// Leaves hit testing to the base dialog and acts only when that answers RESULT: the box then
// hides, and the button name left in resultName decides what the caller is told.
lang::StartupGlobal<ExitDialog::ExitDialogClass> ExitDialog::classObject;

lang::Object* ExitDialog::ExitDialogClass::newInstance() {
    return new ExitDialog();
}

ExitDialog::ExitDialog() : sprite::DialogSprite(false), m_endGameButton(nullptr) {}

ExitDialog::~ExitDialog() = default;

ExitDialog* ExitDialog::cast(sprite::SpriteBase* sprite) {
    return sprite != nullptr && sprite->isInstanceOf("ExitDialog")
               ? static_cast<ExitDialog*>(sprite)
               : nullptr;
}

bool ExitDialog::isInstanceOf(const char* className) const {
    return std::strcmp(className, "ExitDialog") == 0 || DialogSprite::isInstanceOf(className);
}

void ExitDialog::childrenLoaded(sprite::DataLoader* nested) {
    DialogSprite::childrenLoaded(nested);
    m_endGameButton = getSprite("bendgameexit");
    lastSeenVisible = 1;
}

// The base dialog is not consulted, so a key such as Enter cannot choose a button through this
// method.
int ExitDialog::keyPressed(int) {
    return NOT_HANDLED;
}

int ExitDialog::mousePressed(window::Event* event) {
    if (!visible)
        return NOT_HANDLED;
    int answer = DialogSprite::mousePressed(event);
    // Any other answer goes back unchanged and the box stays up.
    if (answer != RESULT)
        return answer;
    setVisible(false);
    return resultName.equals("bcancelexit") ? CLOSED : RESULT;
}
