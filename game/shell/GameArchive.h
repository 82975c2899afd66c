// Opening the game's resource archive at program start. Nothing of the game can be shown without
// it, so a missing or broken archive ends the program with a box that says which file and where
// it was looked for, instead of the class library's exception.
#pragma once

// Makes the named archive the root of the resource chain. False, after a message box, when it
// cannot be found (the box names every folder searched) or read, cut short or damaged anywhere
// (the box names the file and what is wrong; every item is checked before the game starts).
bool openGameArchive(const char* name);
