# The shell stand-in opens web addresses with the desktop's opener, started without a shell
# (xdg-utils at run time; when it is missing the call reports "file not found").
target_compile_definitions(fennimoor_platform PRIVATE FENNIMOOR_URL_OPENER="xdg-open")
