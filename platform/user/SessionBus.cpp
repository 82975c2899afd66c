// D-Bus where the session has no bus: what D-Bus itself looks at, in its order.
#include "platform/user/SessionBus.h"

#include <X11/Xlib.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

extern char** environ;

namespace winuser {

namespace {

const char kAddressVariable[] = "DBUS_SESSION_BUS_ADDRESS";
// An address of no transport: joining it fails with an error and nothing started.
const char kNoBus[] = "DBUS_SESSION_BUS_ADDRESS=disabled:";
bool told = false;

const char* setValue(const char* variable) {
    const char* value = std::getenv(variable);
    return value != nullptr && *value != 0 ? value : nullptr;
}

std::string machineId() {
    for (const char* path : {"/var/lib/dbus/machine-id", "/etc/machine-id"}) {
        std::ifstream file(path);
        std::string id;
        if (file >> id)
            return id;
    }
    return std::string();
}

bool displayHasBus(const char* name) {
    const std::string selection = autolaunchedBusSelection();
    if (selection.empty())
        return false;
    Display* display = XOpenDisplay(name);
    if (display == nullptr)
        return false;
    const Atom atom = XInternAtom(display, selection.c_str(), True);
    const bool owned = atom != None && XGetSelectionOwner(display, atom) != None;
    XCloseDisplay(display);
    return owned;
}

} // namespace

std::string autolaunchedBusSelection() {
    const passwd* user = getpwuid(getuid());
    const std::string machine = machineId();
    if (user == nullptr || machine.empty())
        return std::string();
    return std::string("_DBUS_SESSION_BUS_SELECTION_") + user->pw_name + "_" + machine;
}

bool keepDbusFromStartingABus() {
    // An address, even an empty one, is what D-Bus goes by.
    if (std::getenv(kAddressVariable) != nullptr)
        return false;
    // The bus of the user's session manager, which D-Bus joins before it would start one.
    if (const char* runtime = setValue("XDG_RUNTIME_DIR")) {
        struct stat bus;
        if (stat((std::string(runtime) + "/bus").c_str(), &bus) == 0 && S_ISSOCK(bus.st_mode))
            return false;
    }
    // Without a display D-Bus starts nothing either.
    const char* display = setValue("DISPLAY");
    if (display == nullptr || displayHasBus(display))
        return false;
    static std::string entry(kNoBus); // putenv keeps the text itself
    if (putenv(&entry[0]) != 0)
        return false;
    told = true;
    return true;
}

std::vector<char*> environmentForStartedPrograms() {
    std::vector<char*> variables;
    for (char** variable = environ; *variable != nullptr; ++variable)
        if (!told || std::strcmp(*variable, kNoBus) != 0)
            variables.push_back(*variable);
    variables.push_back(nullptr);
    return variables;
}

} // namespace winuser
