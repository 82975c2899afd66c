// Small questions the program asks the system about the screen, fonts and the user's locale.
#pragma once

// Whether the system smooths font edges.
bool getFontSmoothing();
// Bits per pixel times planes of the screen.
int getScreenBitDepth();
// The user's decimal and thousands separators into buffer (size bytes, terminator included);
// the number of characters written, terminator included, or 0.
int getLocaleDecimalSeparator(char* buffer, int size);
int getLocaleThousandSeparator(char* buffer, int size);
