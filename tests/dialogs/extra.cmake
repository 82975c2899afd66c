# The client's texts come from the built archive.
if(TARGET fennimoor_archive)
  add_dependencies(${name} fennimoor_archive)
endif()
