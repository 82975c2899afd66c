# The program's own resources, embedded in the program (not in the archive, which is not open yet
# when the cursors load): the window icon 102 and the hand and open-hand cursors 104 and 106.
#
# Convention with the picture generator: it writes
#   ${CMAKE_BINARY_DIR}/resources/icon102.png, cursor104.png, cursor106.png  (RGBA PNG, <= 256 px)
#   ${CMAKE_BINARY_DIR}/resources/hotspots.txt  one "<id> <x> <y>" line per cursor, pixels from the
#                                               top left; lines starting with '#' are comments
# and registers the target that writes them:
#   set_property(GLOBAL APPEND PROPERTY FENNIMOOR_RESOURCE_DEPENDS <target>)
# Until a generator does, the stand-ins in data/resources/ (same names, same format) are embedded.

function(fennimoor_program_resources)
  get_property(generators GLOBAL PROPERTY FENNIMOOR_RESOURCE_DEPENDS)
  if(generators)
    set(folder ${CMAKE_BINARY_DIR}/resources)
  else()
    set(folder ${CMAKE_SOURCE_DIR}/data/resources)
  endif()
  fennimoor_embed_resources(fennimoor_resources
    ICON 102 ${folder}/icon102.png
    CURSOR 104 ${folder}/cursor104.png
    CURSOR 106 ${folder}/cursor106.png
    HOTSPOTS ${folder}/hotspots.txt
    DEPENDS ${generators})
  if(TARGET fennimoor)
    target_link_libraries(fennimoor PRIVATE fennimoor_resources)
  endif()
endfunction()

cmake_language(DEFER CALL fennimoor_program_resources)
