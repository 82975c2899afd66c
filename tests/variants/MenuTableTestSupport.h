// The table tests' stage for games a test starts from the main menu, as a player does: the
// program started over the store, every dialog away but the main menu.
#pragma once

#include "tests/variants/TableTestSupport.h"

class MenuTableTestSupport : public TableTestSupport {
protected:
    void SetUp() override {
        TableTestSupport::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        showMenuAsAtStart();
    }

    // The menus and the profile chooser away, then the main menu.
    void showMenuAsAtStart() {
        hideDialogs();
        showMainMenu();
    }
};
