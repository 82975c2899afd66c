target_compile_definitions(${name} PRIVATE FENNIMOOR_ARCHIVE="${CMAKE_BINARY_DIR}/bin/Fennimoor.bin")
add_dependencies(${name} fennimoor_archive)
