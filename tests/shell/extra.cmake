# The canvas tests load the game's own archive.
add_dependencies(${name} fennimoor_archive)
# The program-start tests run the program itself.
if(TARGET fennimoor)
  add_dependencies(${name} fennimoor)
endif()
# The end-signal test plays Klondike in the demonstration program and ends it with SIGTERM.
add_dependencies(${name} klondike_demo)
