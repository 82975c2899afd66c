// The game's canvas loaded from the built archive over a fresh settings store, installed as the
// canvas the menus reach, with helpers to point at sprites and to read the notifications the
// menus posted.
#pragma once

#include "tests/shell/FennimoorCanvasFixture.h"

#include "game/dialogs/ChoosePlayer.h"
#include "game/dialogs/MainMenuDialog.h"
#include "game/dialogs/MarqueeLightsDialog.h"
#include "window/Event.h"

#include <string>
#include <vector>

class MenuFixture : public FennimoorCanvasFixture {
protected:
    void TearDown() override {
        setCanvas(nullptr);
        FennimoorCanvasFixture::TearDown();
    }

    // Loads the canvas (state 7 entered) and makes it the one the menus reach.
    FennimoorCanvas* loadMenus() {
        load();
        setCanvas(canvas);
        return canvas;
    }

    MainMenuDialog* menu() {
        sprite::SpriteBase* sprite = named("mainmenudlg");
        return sprite != nullptr && sprite->isInstanceOf("MainMenuDialog")
                   ? static_cast<MainMenuDialog*>(sprite)
                   : nullptr;
    }
    ChoosePlayer* chooser() {
        sprite::SpriteBase* sprite = named("ChoosePlayer");
        return sprite != nullptr && sprite->isInstanceOf("ChoosePlayer")
                   ? static_cast<ChoosePlayer*>(sprite)
                   : nullptr;
    }

    // The stage position of the centre of a dialog's child (dialogs nest at most twice here).
    static void centreOf(sprite::DialogSprite* dialog, sprite::SpriteBase* child, int* x, int* y) {
        util::Rectangle* box = child->getBounds();
        *x = box->x + box->width / 2 + dialog->getBounds()->x;
        *y = box->y + box->height / 2 + dialog->getBounds()->y;
    }

    // A pointer event at (x, y); the caller releases it.
    window::Event* pointer(int id, int x, int y, int clicks = 1) {
        auto* event = new window::Event(canvas, id, nullptr);
        event->x = x;
        event->y = y;
        event->count = clicks;
        return event;
    }
    bool moveTo(int x, int y) {
        window::Event* event = pointer(window::Event::MOUSE_MOVE, x, y);
        bool answer = menu()->mouseMoved(event);
        event->release();
        return answer;
    }
    int pressAt(sprite::DialogSprite* dialog, int x, int y, int clicks = 1) {
        window::Event* event = pointer(window::Event::MOUSE_DOWN, x, y, clicks);
        int answer = dialog->mousePressed(event);
        event->release();
        return answer;
    }

    // Names of the pending notifications (with their delays), oldest first; cleared after.
    std::vector<std::string> takePosted() {
        std::vector<std::string> names;
        for (int i = 0; i < canvas->notifications.size(); ++i) {
            auto* notify =
                static_cast<sprite::GameCanvas3::FrameNotify*>(canvas->notifications.elementAt(i));
            names.push_back(std::string(notify->name.getBytes()) + "@" +
                            std::to_string(notify->frames));
        }
        canvas->notifications.removeAllElements();
        return names;
    }
};
