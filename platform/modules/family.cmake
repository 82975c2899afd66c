# Module table and the program's own resources: icon and cursor pictures are decoded with libpng.
pkg_check_modules(PNG REQUIRED IMPORTED_TARGET libpng)
target_link_libraries(fennimoor_platform PUBLIC PkgConfig::PNG)

# fennimoor_embed_resources(<target>
#     [ICON <id> <png file>]... [CURSOR <id> <png file>]... [HOTSPOTS <text file>]
#     [FILE <name> <file>]... [DEPENDS <target>...])
# Makes <target>, an object library holding the table of a program's own resources; a program
# links it with target_link_libraries(<program> PRIVATE <target>). Files may be made during the
# build by the DEPENDS targets. The hot-spot file holds one "<id> <x> <y>" line per cursor (pixels
# from the top left; '#' starts a comment line); cursors it does not name get (0, 0).
function(fennimoor_embed_resources target)
  set(entries "")
  set(files "")
  set(hotspots "")
  set(depends "")
  set(mode "")
  set(pending "")
  foreach(argument ${ARGN})
    if(argument MATCHES "^(ICON|CURSOR|FILE|HOTSPOTS|DEPENDS)$")
      set(mode ${argument})
      set(pending "")
    elseif(mode STREQUAL "HOTSPOTS")
      set(hotspots ${argument})
      list(APPEND files ${argument})
    elseif(mode STREQUAL "DEPENDS")
      list(APPEND depends ${argument})
    elseif(pending STREQUAL "")
      set(pending ${argument})
    else()
      get_filename_component(path ${argument} ABSOLUTE)
      list(APPEND entries "${mode}:${pending}:${path}")
      list(APPEND files ${path})
      set(pending "")
    endif()
  endforeach()
  set(output ${CMAKE_CURRENT_BINARY_DIR}/${target}.cpp)
  string(REPLACE ";" "|" entry_text "${entries}")
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} "-DENTRIES=${entry_text}" -DHOTSPOTS=${hotspots} -DOUTPUT=${output}
            -P ${CMAKE_SOURCE_DIR}/platform/modules/embed_resources.cmake
    DEPENDS ${files} ${depends} ${CMAKE_SOURCE_DIR}/platform/modules/embed_resources.cmake
    COMMENT "Embedding the resources of ${target}"
    VERBATIM)
  add_library(${target} OBJECT ${output})
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR})
  if(depends)
    add_dependencies(${target} ${depends})
  endif()
endfunction()

# The installed data folder, the third place the archive is searched for (after the program's
# folder and the working folder); the archive's install rule puts it there.
target_compile_definitions(fennimoor_platform PRIVATE
  FENNIMOOR_DATADIR="${CMAKE_INSTALL_PREFIX}/share/fennimoor")
