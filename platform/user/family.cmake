# The window-manager stand-in shows its windows and reads input through SDL2.
if(NOT TARGET PkgConfig::SDL2)
  pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
endif()
target_link_libraries(fennimoor_platform PUBLIC PkgConfig::SDL2)
# On X11, what SDL does not tell: the window manager's full-screen support and the monitors'
# current sizes (RandR).
pkg_check_modules(X11SCREEN REQUIRED IMPORTED_TARGET x11 xrandr)
target_link_libraries(fennimoor_platform PUBLIC PkgConfig::X11SCREEN)
