# Only the reply reader: it needs the class library and libxml2, not the layers under the game.
pkg_check_modules(LIBXML2 REQUIRED IMPORTED_TARGET libxml-2.0)
target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/game/dialogs/ScoreBoard.cpp)
target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(${name} PRIVATE fennimoor_classlib PkgConfig::LIBXML2)
