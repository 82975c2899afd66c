target_link_libraries(${name} PRIVATE fennimoor_sprite)
