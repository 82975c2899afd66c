# The settings store (the registry on SQLite, in memory) and the sprite layer's reader of it.
target_link_libraries(${name} PRIVATE fennimoor_sprite)
