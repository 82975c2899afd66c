# The packer's and the picture generator's own classes, tested directly.
target_link_libraries(${name} PRIVATE fennimoor_packer_lib)
target_link_libraries(${name} PRIVATE assetgen_core)
# The sound generator's synthesiser and module writer; its program runs in the tests.
target_link_libraries(${name} PRIVATE soundgen_core)
add_dependencies(${name} soundgen)
# The description check's reader and rules, on small descriptions made by the tests.
target_link_libraries(${name} PRIVATE desccheck_core)
