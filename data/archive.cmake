# Makes the game's resource archive "Fennimoor.bin" next to the program (${CMAKE_BINARY_DIR}/bin/),
# as part of every build, with the packer of tools/packer.
#
# Where the items come from:
#   data/text/*.txt          text items, one "KEY = UTF-8 text" per line (stored with a zero byte)
#   data/descriptions/...    hand-written description files (".txt"; line ends become CRLF),
#                            checked by tools/desccheck against data/description-classes.tbl (the
#                            sprite classes and what their init reads), data/description-names.tbl
#                            (the names and numbers the code binds) and data/sounds.tbl
#   ${CMAKE_BINARY_DIR}/archive-items/
#                            items written at build time by the generators (pictures, sounds, music,
#                            generated descriptions)
#
# How a generator adds its items (no edit of this file needed):
#   1. It writes one file per item into ${CMAKE_BINARY_DIR}/archive-items/, preferably into a sub-folder of
#      its own (which it may empty before writing, so removed items do not linger). The file name is
#      the item name plus an extension: the packer drops the last extension ("iklondikeboard.png"
#      gives the item "iklondikeboard"), except ".s3m", which music keeps in its name
#      ("menu.s3m"); a ".txt" file is a description file and gets CRLF line ends. Names must be
#      unique across all sources and at most 255 bytes; hidden files and "~" backups are skipped.
#   2. It registers the target that writes them and the files (or a stamp file) that change
#      whenever they change:
#        set_property(GLOBAL APPEND PROPERTY FENNIMOOR_ARCHIVE_DEPENDS <target>)
#        set_property(GLOBAL APPEND PROPERTY FENNIMOOR_ARCHIVE_INPUTS <output or stamp file>...)
#   The archive is packed after those targets and re-packed when those files are newer.
#
# The packer writes a manifest (offset, size, name and source of every item) to
# ${CMAKE_BINARY_DIR}/Fennimoor.manifest.txt. The archive is byte-for-byte reproducible.

set(FENNIMOOR_ARCHIVE_ITEMS ${CMAKE_BINARY_DIR}/archive-items)
file(MAKE_DIRECTORY ${FENNIMOOR_ARCHIVE_ITEMS})

# Runs once the whole tree is read, so generators added anywhere are seen.
function(fennimoor_archive_rules)
  set(archive ${CMAKE_BINARY_DIR}/bin/Fennimoor.bin)
  set(manifest ${CMAKE_BINARY_DIR}/Fennimoor.manifest.txt)
  file(GLOB text_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/text/*.txt)
  file(GLOB_RECURSE description_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/descriptions/*)
  get_property(generator_targets GLOBAL PROPERTY FENNIMOOR_ARCHIVE_DEPENDS)
  get_property(generator_outputs GLOBAL PROPERTY FENNIMOOR_ARCHIVE_INPUTS)

  # Where the items come from, the same for the check and the packer.
  set(sources "")
  foreach(text ${text_files})
    list(APPEND sources --texts ${text})
  endforeach()
  if(EXISTS ${CMAKE_SOURCE_DIR}/data/descriptions)
    list(APPEND sources --items ${CMAKE_SOURCE_DIR}/data/descriptions)
  endif()
  list(APPEND sources --items ${FENNIMOOR_ARCHIVE_ITEMS})

  # The descriptions are checked against the same items before the archive is packed, so a
  # broken description fails the build instead of a screen at run time.
  set(check_classes ${CMAKE_SOURCE_DIR}/data/description-classes.tbl)
  set(check_names ${CMAKE_SOURCE_DIR}/data/description-names.tbl)
  set(check_sounds ${CMAKE_SOURCE_DIR}/data/sounds.tbl)

  add_custom_command(OUTPUT ${archive} ${manifest}
    COMMAND desccheck --top datfile --classes ${check_classes} --names ${check_names}
            --sounds ${check_sounds} ${sources}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/bin
    COMMAND fennimoor_packer --output ${archive} --manifest ${manifest} ${sources}
    DEPENDS fennimoor_packer desccheck ${check_classes} ${check_names} ${check_sounds}
            ${text_files} ${description_files}
            ${generator_targets} ${generator_outputs}
    COMMENT "Checking the descriptions and packing Fennimoor.bin"
    VERBATIM)
  add_custom_target(fennimoor_archive ALL DEPENDS ${archive})
  if(generator_targets)
    add_dependencies(fennimoor_archive ${generator_targets})
  endif()
  install(FILES ${archive} DESTINATION share/fennimoor)

  # Seeds for the archive reader's fuzz target: a small plain and packed archive of the texts.
  if(FENNIMOOR_TESTS)
    set(seeds ${CMAKE_BINARY_DIR}/fuzz-corpus/archive_fuzz)
    add_custom_command(OUTPUT ${seeds}/texts.bin ${seeds}/texts.zin
      COMMAND ${CMAKE_COMMAND} -E make_directory ${seeds}
      COMMAND fennimoor_packer --output ${seeds}/texts.bin --packed ${seeds}/texts.zin
              --manifest ${seeds}/../archive_fuzz.manifest.txt --texts ${CMAKE_SOURCE_DIR}/data/text/strings.txt
      DEPENDS fennimoor_packer ${CMAKE_SOURCE_DIR}/data/text/strings.txt
      VERBATIM)
    add_custom_target(fennimoor_archive_seeds ALL DEPENDS ${seeds}/texts.bin)
  endif()
endfunction()

cmake_language(DEFER CALL fennimoor_archive_rules)

include(${CMAKE_CURRENT_LIST_DIR}/resources.cmake)
