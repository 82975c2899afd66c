// D-Bus where the session has no bus. The display library joins the session bus as it starts
// (for input methods and the screen saver); with no bus to join, D-Bus would start one of its own
// for this process ("autolaunch": the game forked, a helper program run, perhaps a bus daemon left
// on the display), on the way to the first frame, for a bus nothing else listens on.
#pragma once

#include <string>
#include <vector>

namespace winuser {

// Where the session has no bus to join (no address in the environment, no bus in the runtime
// folder, none started earlier on the display), tells D-Bus there is none, so that its first use
// fails at once. Called at the start, before any thread; true when it told.
bool keepDbusFromStartingABus();

// The selection of the display a bus started by autolaunch for this user and machine owns (D-Bus
// joins such a bus rather than start another); empty when the user or machine has no name.
std::string autolaunchedBusSelection();

// The environment for a program the game starts: the player's, without what
// keepDbusFromStartingABus added. The texts are the process environment's own.
std::vector<char*> environmentForStartedPrograms();

} // namespace winuser
