# The menu music comes from the sound generator, built with the game or the tests.
if(TARGET soundgen_core)
  target_link_libraries(${name} PRIVATE soundgen_core)
else()
  set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL ON)
endif()
