# The window-manager stand-in shows its windows and reads input through SDL2.
if(NOT TARGET PkgConfig::SDL2)
  pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
endif()
target_link_libraries(fennimoor_platform PUBLIC PkgConfig::SDL2)
