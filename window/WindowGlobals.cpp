// The window layer's cursors, GDI lock, colour constants and size-grip bitmap, and their places
// in the window units' run.
#include "window/WindowGlobals.h"

#include "platform/modules/modules.h"
#include "platform/user/user.h"
#include "window/GraphicsWWin32.h"

// Defines the shared colours and cursors as start-up globals and lists them in the start-up table.
// Each definition hands its global a function that builds the object by placement new at the
// address it is given. placeWindowGlobals then pairs each global with a position in the
// WindowUnits run and a name. The macro's lambda captures nothing, so argb must be usable without
// a capture, as the literals here are.
#define FENNIMOOR_COLOR(name, argb)                                                                \
    lang::StartupGlobal<ColorBase> name([](void* at) {                                             \
        ColorBase* color = new (at) ColorBase();                                                   \
        color->value = argb;                                                                       \
    })

FENNIMOOR_COLOR(blue, 0xFF0000FFu);
// The bytes run alpha, red, green, blue: 0xFFCC0000 is opaque with red 204 and no green or blue.
FENNIMOOR_COLOR(darkRed, 0xFFCC0000u);
FENNIMOOR_COLOR(green, 0xFF00FF00u);
FENNIMOOR_COLOR(black, 0xFF000000u);
FENNIMOOR_COLOR(white, 0xFFFFFFFFu);
FENNIMOOR_COLOR(orange, 0xFFFF6600u);
FENNIMOOR_COLOR(yellow, 0xFFFFFF00u);
FENNIMOOR_COLOR(grey, 0xFF808080u);

#undef FENNIMOOR_COLOR

namespace window {

// A null module name gives the handle of the process's executable, so cursors 104 and 106 must be
// among the resources of that file, not of a DLL.
lang::StartupGlobal<Cursor> handCursor([](void* at) {
    new (at) Cursor(LoadCursorA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(104)));
});
lang::StartupGlobal<Cursor> openHandCursor([](void* at) {
    new (at) Cursor(LoadCursorA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(106)));
});
// A null instance makes LoadCursorA look up the system's predefined cursors instead of the
// program's resources.
lang::StartupGlobal<Cursor> waitCursor([](void* at) {
    new (at) Cursor(LoadCursorA(nullptr, IDC_WAIT));
});
lang::StartupGlobal<Cursor> normalCursor([](void* at) {
    new (at) Cursor(LoadCursorA(nullptr, IDC_ARROW));
});

void placeWindowGlobals(lang::StartupTable& table) {
    using lang::globalEntry;
    using lang::StartupRun;
    namespace order = lang::startup;
    const StartupRun run = StartupRun::WindowUnits;
    table.place(globalEntry<handCursor>(run, order::CursorResource104, "handCursor"));
    table.place(globalEntry<openHandCursor>(run, order::CursorResource106, "openHandCursor"));
    table.place(globalEntry<waitCursor>(run, order::CursorWait, "waitCursor"));
    table.place(globalEntry<normalCursor>(run, order::CursorArrow, "normalCursor"));
    // The lock, like the size-grip bitmap below, belongs to GraphicsWWin32; here it only gets its
    // place in the run.
    table.place(globalEntry<GraphicsWWin32::gdiLock>(run, order::GdiGraphicsLock, "gdiLock"));
    // The colours live in the global namespace, unlike the cursors, hence the leading colons.
    table.place(globalEntry<::blue>(run, order::ColorBlue, "blue"));
    table.place(globalEntry<::darkRed>(run, order::ColorDarkRed, "darkRed"));
    table.place(globalEntry<::green>(run, order::ColorGreen, "green"));
    table.place(globalEntry<::black>(run, order::ColorBlack, "black"));
    table.place(globalEntry<::white>(run, order::ColorWhite, "white"));
    table.place(globalEntry<::orange>(run, order::ColorOrange, "orange"));
    table.place(globalEntry<::yellow>(run, order::ColorYellow, "yellow"));
    table.place(globalEntry<::grey>(run, order::ColorGrey, "grey"));
    table.place(globalEntry<GraphicsWWin32::sizeGripBitmap>(run, order::SystemBitmap32766,
                                                            "sizeGripBitmap"));
}

} // namespace window
