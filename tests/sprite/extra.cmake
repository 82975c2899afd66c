# The stage's on-screen tests draw a transition mask from the game's own archive.
add_dependencies(${name} fennimoor_archive)
# The end-to-end tests run the stage's and the loader's demonstration programs.
add_dependencies(${name} stage_demo)
add_dependencies(${name} loader_demo)
