# The stage's on-screen tests draw a transition mask from the game's own archive.
add_dependencies(${name} fennimoor_archive)
# The end-to-end test runs the stage's demonstration program.
add_dependencies(${name} stage_demo)
