// D-Bus is told there is no session bus only where it could join none: never when the
// environment names one, the runtime folder holds the session manager's, or a bus started earlier
// owns its selection on the display; and the programs the game starts get the environment as the
// player had it.
#include "platform/user/SessionBus.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"
#include "tests/support/XvfbDisplay.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using test_support::ScopedEnv;

// A variable absent for the life of the object, then put back as it was.
struct ScopedUnset {
    explicit ScopedUnset(const char* name) : kept(name, "") { unsetenv(name); }
    ScopedEnv kept;
};

bool startedProgramsSee(const char* entry) {
    for (char* variable : winuser::environmentForStartedPrograms())
        if (variable != nullptr && std::strcmp(variable, entry) == 0)
            return true;
    return false;
}

class SessionBus : public ::testing::Test {
protected:
    void SetUp() override {
        if (server.name().empty())
            GTEST_SKIP() << "no X server (Xvfb) can be started here";
        std::filesystem::create_directories(folder.file("runtime"));
    }

    // Puts a listening socket where the session manager's bus would be.
    void makeRuntimeBus() {
        const std::string path = folder.file("runtime/bus");
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        ASSERT_LT(path.size(), sizeof address.sun_path);
        std::strcpy(address.sun_path, path.c_str());
        busSocket = socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE(busSocket, 0);
        ASSERT_EQ(0, bind(busSocket, reinterpret_cast<sockaddr*>(&address), sizeof address));
        ASSERT_EQ(0, listen(busSocket, 1));
    }

    void TearDown() override {
        if (busSocket >= 0)
            close(busSocket);
    }

    test_support::XvfbDisplay server{320, 200};
    test_support::TempFolder folder;
    int busSocket = -1;
    ScopedUnset address{"DBUS_SESSION_BUS_ADDRESS"};
};

TEST_F(SessionBus, DbusIsToldOnlyWhereNoBusCouldBeJoined) {
    const std::string runtime = folder.file("runtime");
    struct Case {
        const char* what;
        const char* address; // null: none in the environment
        bool runtimeBus;
        bool display;
        bool told;
    };
    const Case cases[] = {
        {"an address in the environment", "unix:path=/run/elsewhere", false, true, false},
        {"an empty address in the environment", "", false, true, false},
        {"the session manager's bus in the runtime folder", nullptr, true, true, false},
        {"no display to start a bus on", nullptr, false, false, false},
        {"nothing to join", nullptr, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedUnset noAddress("DBUS_SESSION_BUS_ADDRESS");
        std::unique_ptr<ScopedEnv> address;
        if (c.address != nullptr)
            address.reset(new ScopedEnv("DBUS_SESSION_BUS_ADDRESS", c.address));
        ScopedEnv runtimeFolder("XDG_RUNTIME_DIR", runtime.c_str());
        if (c.runtimeBus && busSocket < 0)
            makeRuntimeBus();
        if (!c.runtimeBus && busSocket >= 0) {
            close(busSocket);
            busSocket = -1;
            unlink(folder.file("runtime/bus").c_str());
        }
        ScopedEnv display("DISPLAY", c.display ? server.name().c_str() : "");
        EXPECT_EQ(c.told, winuser::keepDbusFromStartingABus());
        const char* now = std::getenv("DBUS_SESSION_BUS_ADDRESS");
        if (c.told) {
            ASSERT_NE(now, nullptr);
            EXPECT_STREQ("disabled:", now);
            EXPECT_FALSE(startedProgramsSee("DBUS_SESSION_BUS_ADDRESS=disabled:"));
        } else if (c.address != nullptr) {
            ASSERT_NE(now, nullptr);
            EXPECT_STREQ(c.address, now);
            EXPECT_TRUE(
                startedProgramsSee((std::string("DBUS_SESSION_BUS_ADDRESS=") + c.address).c_str()));
        } else {
            EXPECT_EQ(now, nullptr);
        }
    }
}

// A bus started on the display by an earlier program's autolaunch owns a selection named for the
// user and the machine: D-Bus joins it, so it is left to.
TEST_F(SessionBus, ABusStartedEarlierOnTheDisplayIsLeftToDbus) {
    const std::string selection = winuser::autolaunchedBusSelection();
    if (selection.empty())
        GTEST_SKIP() << "no machine id or user name to name the selection";
    Display* display = XOpenDisplay(server.name().c_str());
    ASSERT_NE(display, nullptr);
    const Window owner =
        XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(display, XInternAtom(display, selection.c_str(), False), owner, CurrentTime);
    XSync(display, False);
    ScopedEnv runtimeFolder("XDG_RUNTIME_DIR", folder.file("runtime").c_str());
    ScopedEnv onDisplay("DISPLAY", server.name().c_str());
    EXPECT_FALSE(winuser::keepDbusFromStartingABus());
    EXPECT_EQ(std::getenv("DBUS_SESSION_BUS_ADDRESS"), nullptr);
    XCloseDisplay(display);
}

} // namespace
