# Replies of the high-score service are XML, read with libxml2, opened at the first reply: only its
# headers are needed to build.
pkg_check_modules(LIBXML2 REQUIRED libxml-2.0)
target_include_directories(fennimoor_dialogs PRIVATE ${LIBXML2_INCLUDE_DIRS})
target_link_libraries(fennimoor_dialogs PUBLIC ${CMAKE_DL_LIBS})

# The canvas calls into the dialogs it binds (the menus, the chooser, the table's dialogs) as much
# as they call the canvas: the two libraries link each other.
target_link_libraries(fennimoor_shell PUBLIC fennimoor_dialogs)
# A static link walks the pair once more for every level of calls that crosses back: the
# high-score client is reached only through the canvas, which the dialogs themselves reach.
set_property(TARGET fennimoor_shell PROPERTY LINK_INTERFACE_MULTIPLICITY 4)
set_property(TARGET fennimoor_dialogs PROPERTY LINK_INTERFACE_MULTIPLICITY 4)
