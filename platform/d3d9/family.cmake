# Direct3D on OpenGL: EGL for the headless context, GL headers, SDL for shown windows' contexts.
pkg_check_modules(EGL REQUIRED IMPORTED_TARGET egl)
if(NOT TARGET PkgConfig::SDL2)
  pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
endif()
target_link_libraries(fennimoor_platform PUBLIC PkgConfig::EGL PkgConfig::SDL2)
# Frames of shown X11 windows go to the display through shared memory of our own.
pkg_check_modules(X11SHM REQUIRED IMPORTED_TARGET x11 xext)
target_link_libraries(fennimoor_platform PUBLIC PkgConfig::X11SHM)
