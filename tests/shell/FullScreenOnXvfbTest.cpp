// The program as a player meets full screen, on an X server of the test's own (Xvfb): started
// with full screen stored after an orderly exit, the picture fills the screen's height or width,
// centred between black bars; a click where Options is drawn opens the options box; unticking full
// screen there gives back the 800x600 window, centred. Once with a window manager (openbox) and
// once without one, where the platform covers the screen itself. Skipped where Xvfb or openbox is
// missing. FENNIMOOR_SHOTS=folder keeps the screens seen.
#include "platform/registry/registry.h"
#include "platform/registry/registry_testing.h"
#include "tests/support/TempFolder.h"
#include "tests/support/XvfbDisplay.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The screen's pixels (0xRRGGBB) as a client of the display sees them.
struct Screen {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    uint32_t at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
    bool dark(int x, int y) const {
        const uint32_t p = at(x, y);
        return ((p >> 16) & 0xFF) < 8 && ((p >> 8) & 0xFF) < 8 && (p & 0xFF) < 8;
    }
};

// Where the picture lies: the smallest rectangle around every pixel that is not black.
RECT pictureBounds(const Screen& screen) {
    RECT bounds = {screen.width, screen.height, 0, 0};
    for (int y = 0; y < screen.height; ++y)
        for (int x = 0; x < screen.width; ++x)
            if (!screen.dark(x, y)) {
                bounds.left = std::min<LONG>(bounds.left, x);
                bounds.top = std::min<LONG>(bounds.top, y);
                bounds.right = std::max<LONG>(bounds.right, x + 1);
                bounds.bottom = std::max<LONG>(bounds.bottom, y + 1);
            }
    return bounds;
}

class FullScreenOnXvfb : public ::testing::Test {
protected:
    void SetUp() override {
        program = FENNIMOOR_BINARY_DIR "/bin/fennimoor";
        if (!std::filesystem::exists(program))
            GTEST_SKIP() << "the program is not built";
        for (const char* sub : {"config/fennimoor", "runtime"})
            std::filesystem::create_directories(folder.file(sub));
        std::filesystem::permissions(folder.file("runtime"), std::filesystem::perms::owner_all);
    }
    void TearDown() override {
        if (game > 0) {
            kill(game, SIGKILL);
            int status;
            waitpid(game, &status, 0);
        }
        if (connection)
            XCloseDisplay(connection);
        connection = nullptr;
        server.reset(); // the server goes last: a connection to a server gone ends the process
    }

    // An orderly last exit, full screen chosen and a player, as a previous run leaves them.
    void storeFullScreenChoice() {
        registry_testing::StoreRedirect store(folder.file("config/fennimoor/registry.sqlite"));
        HKEY key = nullptr, player = nullptr;
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Tallowick\\Fennimoor", 0, nullptr,
                                  REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        for (const char* name : {"FULLSCREEN", "NORMALEXIT"}) {
            const DWORD one = 1;
            ASSERT_EQ(RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one),
                                     sizeof one),
                      ERROR_SUCCESS);
        }
        ASSERT_EQ(RegSetValueExA(key, "LASTPROFILE", 0, REG_SZ,
                                 reinterpret_cast<const BYTE*>("Ann"), 4),
                  ERROR_SUCCESS);
        ASSERT_EQ(RegCreateKeyExA(key, "ANN", 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                                  nullptr, &player, nullptr),
                  ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueExA(player, "displayName", 0, REG_SZ,
                                 reinterpret_cast<const BYTE*>("Ann"), 4),
                  ERROR_SUCCESS);
        RegCloseKey(player);
        RegCloseKey(key);
    }

    int storedFullScreen() {
        registry_testing::StoreRedirect store(folder.file("config/fennimoor/registry.sqlite"));
        HKEY key = nullptr;
        DWORD value = 99, size = sizeof value;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Tallowick\\Fennimoor", 0, KEY_READ,
                          &key) != ERROR_SUCCESS)
            return -1;
        RegQueryValueExA(key, "FULLSCREEN", nullptr, nullptr, reinterpret_cast<BYTE*>(&value),
                         &size);
        RegCloseKey(key);
        return int(value);
    }

    void startGame(const std::string& display) {
        const std::string log = folder.file("game.log");
        std::vector<std::string> environment = {
            "DISPLAY=" + display,
            "SDL_VIDEODRIVER=x11",
            "SDL_AUDIODRIVER=dummy",
            "LIBGL_ALWAYS_SOFTWARE=1",
            "LP_NUM_THREADS=2",
            "LSAN_OPTIONS=detect_leaks=0",
            "PATH=/usr/bin:/bin",
            "HOME=" + folder.path(),
            "XDG_CONFIG_HOME=" + folder.file("config"),
            "XDG_RUNTIME_DIR=" + folder.file("runtime")};
        std::vector<char*> variables;
        for (auto& each : environment)
            variables.push_back(&each[0]);
        variables.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        const char* arguments[] = {program.c_str(), nullptr};
        ASSERT_EQ(posix_spawn(&game, program.c_str(), &actions, nullptr,
                              const_cast<char* const*>(arguments), variables.data()),
                  0);
        posix_spawn_file_actions_destroy(&actions);
        connection = XOpenDisplay(display.c_str());
        ASSERT_NE(connection, nullptr);
    }

    // What the game wrote, and how it ended if it has.
    std::string gameOutput() {
        std::ifstream in(folder.file("game.log"));
        std::stringstream text;
        // An empty log would leave the stream failed, and it would take nothing more.
        text << std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (ended >= 0 && WIFSIGNALED(ended))
            text << "(the game was ended by signal " << WTERMSIG(ended) << ")\n";
        else if (ended >= 0)
            text << "(the game exited with " << WEXITSTATUS(ended) << ")\n";
        return text.str();
    }

    Screen grab() {
        Screen screen;
        const Window root = DefaultRootWindow(connection);
        XWindowAttributes attributes;
        XGetWindowAttributes(connection, root, &attributes);
        screen.width = attributes.width;
        screen.height = attributes.height;
        XImage* image = XGetImage(connection, root, 0, 0, unsigned(screen.width),
                                  unsigned(screen.height), AllPlanes, ZPixmap);
        screen.pixels.resize(size_t(screen.width) * size_t(screen.height));
        for (int y = 0; y < screen.height; ++y)
            for (int x = 0; x < screen.width; ++x)
                screen.pixels[size_t(y) * size_t(screen.width) + size_t(x)] =
                    uint32_t(XGetPixel(image, x, y)) & 0xFFFFFFu;
        XDestroyImage(image);
        return screen;
    }

    // Keeps a picture of the screen where FENNIMOOR_SHOTS asks for it, after letting the game
    // paint for the given time.
    void keepShot(const std::string& display, const std::string& name, int settleMs = 0) {
        const char* shots = std::getenv("FENNIMOOR_SHOTS");
        if (!shots)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(settleMs));
        std::filesystem::create_directories(shots);
        const std::string command = "DISPLAY=" + display + " import -window root '" +
                                    std::string(shots) + "/" + name + ".png'";
        EXPECT_EQ(std::system(command.c_str()), 0);
    }

    // Polls until the condition holds, as long as the game runs; false after the time allowed.
    bool waitFor(const std::function<bool()>& condition, int seconds) {
        const auto deadline = Clock::now() + std::chrono::seconds(seconds);
        while (Clock::now() < deadline) {
            int status;
            if (waitpid(game, &status, WNOHANG) == game) {
                game = 0;
                ended = status;
                return false;
            }
            if (condition())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    void click(int x, int y) {
        const std::string command = "DISPLAY=" + std::string(DisplayString(connection)) +
                                    " xdotool mousemove " + std::to_string(x) + " " +
                                    std::to_string(y) + " click 1";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }

    // The game's top-level window: its client size and place on the screen, and the window.
    bool gameWindow(RECT* placed, Window* which = nullptr) {
        Window root, parent, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(connection, DefaultRootWindow(connection), &root, &parent, &children,
                        &count))
            return false;
        bool found = false;
        std::function<void(Window)> look = [&](Window window) {
            char* name = nullptr;
            if (!found && XFetchName(connection, window, &name) && name) {
                XWindowAttributes attributes;
                if (std::string(name).find("Fennimoor") != std::string::npos &&
                    XGetWindowAttributes(connection, window, &attributes) &&
                    attributes.map_state == IsViewable) {
                    Window child;
                    int x = 0, y = 0;
                    XTranslateCoordinates(connection, window, DefaultRootWindow(connection), 0, 0,
                                          &x, &y, &child);
                    *placed = RECT{x, y, x + attributes.width, y + attributes.height};
                    if (which)
                        *which = window;
                    found = true;
                }
            }
            if (name)
                XFree(name);
            Window r, p, *below = nullptr;
            unsigned n = 0;
            if (!found && XQueryTree(connection, window, &r, &p, &below, &n)) {
                for (unsigned i = 0; i < n && !found; ++i)
                    look(below[i]);
            }
            if (below)
                XFree(below);
        };
        for (unsigned i = 0; i < count && !found; ++i)
            look(children[i]);
        if (children)
            XFree(children);
        return found;
    }

    void playerUsesFullScreen(int width, int height, bool windowManager);

    test_support::TempFolder folder{"fennimoor-fullscreen"};
    std::unique_ptr<test_support::XvfbDisplay> server;
    std::string program;
    pid_t game = 0;
    int ended = -1; // the game's wait status once it has ended by itself
    Display* connection = nullptr;
};

void FullScreenOnXvfb::playerUsesFullScreen(int width, int height, bool windowManager) {
    server.reset(new test_support::XvfbDisplay(width, height));
    test_support::XvfbDisplay& display = *server;
    if (display.name().empty())
        GTEST_SKIP() << "no X server (Xvfb) can be started here";
    if (windowManager && !display.startWindowManager())
        GTEST_SKIP() << "no window manager (openbox) can be started here";
    storeFullScreenChoice();
    startGame(display.name());
    const std::string shotName = std::to_string(width) + "x" + std::to_string(height) +
                                 (windowManager ? "_openbox" : "_bare");

    // Where the 800x600 picture must lie: as high or as wide as the screen, centred.
    const bool wider = width * 600 >= height * 800;
    const int placedWidth = wider ? (height * 800 + 300) / 600 : width;
    const int placedHeight = wider ? height : (width * 600 + 400) / 800;
    const int left = (width - placedWidth) / 2, top = (height - placedHeight) / 2;
    auto onScreen = [&](int x, int y) {
        return std::make_pair(left + (2 * x + 1) * placedWidth / 1600,
                              top + (2 * y + 1) * placedHeight / 1200);
    };
    // The main menu is up once its blue Options button shows where it belongs; the picture
    // then fills its place.
    const auto options = onScreen(700, 480), optionsBlue = onScreen(632, 478);
    Screen screen;
    RECT bounds = {};
    const bool filled = waitFor([&] {
        screen = grab();
        const uint32_t button = screen.at(optionsBlue.first, optionsBlue.second);
        if ((button & 0xFF) < 150 || ((button >> 16) & 0xFF) > 120)
            return false;
        bounds = pictureBounds(screen);
        return bounds.top <= top + 1 && bounds.bottom >= top + placedHeight - 1 &&
               bounds.left <= left + 1 && bounds.right >= left + placedWidth - 1;
    }, 60);
    keepShot(display.name(), shotName + "_fullscreen");
    ASSERT_TRUE(filled) << "the picture lies at " << bounds.left << "," << bounds.top << "-"
                        << bounds.right << "," << bounds.bottom << "\n"
                        << gameOutput();
    // Nothing of it lies over a bar.
    EXPECT_GE(bounds.left, left - 1);
    EXPECT_LE(bounds.right, left + placedWidth + 1);
    EXPECT_GE(bounds.top, top - 1);
    EXPECT_LE(bounds.bottom, top + placedHeight + 1);

    // A click where Options is drawn opens the options box: its full-screen box is ticked.
    click(options.first, options.second);
    const auto mark = onScreen(160 + 400 + 14, 100 + 122 + 14);
    const Screen before = screen;
    const bool opened = waitFor([&] {
        screen = grab();
        // The box covers the menu's middle.
        int changed = 0, looked = 0;
        for (int y = 120; y < 480; y += 9)
            for (int x = 180; x < 620; x += 9) {
                const auto at = onScreen(x, y);
                changed += screen.at(at.first, at.second) != before.at(at.first, at.second);
                ++looked;
            }
        return changed * 10 > looked * 7;
    }, 20);
    keepShot(display.name(), shotName + "_options");
    ASSERT_TRUE(opened) << gameOutput();

    // Unticking full screen gives back the 800x600 window, centred. A window manager first puts
    // the window back where it was before full screen and only then takes the program's place for
    // it, so the wait is for both the size and the place: a window of the right size in the
    // wrong place is a step on the way, and wrong only if it stays there.
    // The window manager's frame around the game is watched from here on.
    Window frame = None;
    if (windowManager) {
        Window client = None, root = None, *children = nullptr;
        unsigned count = 0;
        RECT full = {};
        ASSERT_TRUE(gameWindow(&full, &client));
        ASSERT_TRUE(XQueryTree(connection, client, &root, &frame, &children, &count));
        if (children)
            XFree(children);
        XSelectInput(connection, frame, StructureNotifyMask);
        XSync(connection, False);
    }
    click(mark.first, mark.second);
    const int centredLeft = (width - 800) / 2, centredTop = (height - 600) / 2;
    // A window manager puts its title bar above the client: the client sits at most that lower.
    const int slackLeft = windowManager ? 8 : 0, slackTop = windowManager ? 40 : 0;
    RECT placed = {};
    const bool windowed = waitFor([&] {
        return gameWindow(&placed) && placed.right - placed.left == 800 &&
               placed.bottom - placed.top == 600 &&
               std::abs(placed.left - centredLeft) <= slackLeft && placed.top >= centredTop &&
               placed.top <= centredTop + slackTop;
    }, 20);
    keepShot(display.name(), shotName + "_windowed", 300);
    ASSERT_TRUE(windowed) << "the window is " << placed.right - placed.left << "x"
                          << placed.bottom - placed.top << " at " << placed.left << ","
                          << placed.top << " rather than 800x600 at " << centredLeft << ","
                          << centredTop << "\n"
                          << gameOutput();
    EXPECT_EQ(storedFullScreen(), 0);
    if (!windowManager)
        return;
    // The window went to the screen's corner with its frame and only then to the middle: seen for
    // a moment on the way. Once the frame has its title bar again (wider than the picture) it
    // must stand only where the window rests. (Before that, openbox shrinks the bare window
    // where it lay in full screen: its own step.)
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::vector<std::pair<int, int>> places;
    XSync(connection, False);
    while (XPending(connection)) {
        XEvent event;
        XNextEvent(connection, &event);
        if (event.type == ConfigureNotify && event.xconfigure.window == frame &&
            event.xconfigure.width > 800)
            places.emplace_back(event.xconfigure.x, event.xconfigure.y);
    }
    ASSERT_FALSE(places.empty());
    for (const auto& place : places) {
        EXPECT_LE(std::abs(place.first - centredLeft), slackLeft)
            << "the frame stood at " << place.first << "," << place.second;
        EXPECT_LE(std::abs(place.second - centredTop), slackTop)
            << "the frame stood at " << place.first << "," << place.second;
    }
}

TEST_F(FullScreenOnXvfb, WithAWindowManagerAt1280x800) {
    playerUsesFullScreen(1280, 800, true);
}

TEST_F(FullScreenOnXvfb, WithoutAWindowManagerAt1024x768) {
    playerUsesFullScreen(1024, 768, false);
}

} // namespace
