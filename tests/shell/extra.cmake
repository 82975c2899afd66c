# The canvas tests load the game's own archive.
add_dependencies(${name} fennimoor_archive)
