# Sound output: DirectSound plays through SDL's audio devices, wave-out writes through ALSA.
if(NOT TARGET PkgConfig::SDL2)
  pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
endif()
pkg_check_modules(ALSA REQUIRED IMPORTED_TARGET alsa)
target_link_libraries(fennimoor_platform PUBLIC PkgConfig::SDL2 PkgConfig::ALSA)
