target_link_libraries(${name} PRIVATE fennimoor_sprite)
# The archive the main build made, for its fonts; the target makes a font of its own without it.
target_compile_definitions(${name} PRIVATE
  FENNIMOOR_FONT_ARCHIVE="${FENNIMOOR_FUZZ_SEEDS}/../bin/Fennimoor.bin")
