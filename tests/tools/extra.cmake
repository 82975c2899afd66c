# The packer's own classes, tested directly.
target_link_libraries(${name} PRIVATE fennimoor_packer_lib)
