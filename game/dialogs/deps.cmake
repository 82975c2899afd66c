# Replies of the high-score service are XML, read with libxml2.
pkg_check_modules(LIBXML2 REQUIRED IMPORTED_TARGET libxml-2.0)
target_link_libraries(fennimoor_dialogs PUBLIC PkgConfig::LIBXML2)

# The canvas calls into the table's dialogs and the dialogs read the canvas: the two static
# libraries link each other.
target_link_libraries(fennimoor_shell PUBLIC fennimoor_dialogs)
