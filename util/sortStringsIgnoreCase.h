// sortStringsIgnoreCase, the case-insensitive sort of a list of names (the profile chooser's list).
#pragma once

#include "lang/ObjectArray.h"

// Sorts elements lo to hi (both inclusive) of an array of lang::String ascending by lstrcmpiA,
// a null element as ""; only the pointers move, no reference changes.
void sortStringsIgnoreCase(lang::ObjectArray& array, int lo, int hi);
