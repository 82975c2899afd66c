// The numbers a dialog's nested description gives it in "<data>" (its parameters), read with a
// count check: a description that gives fewer than the dialog reads is reported once, on the
// debug output, and the dialog keeps its defaults for the missing ones.
#pragma once

namespace sprite {
class DataLoader;
}

// Copies up to count parameters into out; the entries past what the description gives keep the
// values the caller put there. Answers how many were given (at most count).
int readDialogParameters(sprite::DataLoader* nested, const char* dialogName, int count, int* out);
