# ctest check: jailcfg-admin (or another program of the data core's line, such as the
# rich-text fuzz replay) needs no widget library. Run as
#   cmake -DPROGRAM=<jailcfg-admin> -DREADELF=<readelf> -P CheckAdminLinks.cmake
# Reads the program's needed libraries (the dynamic section) and fails on QtWidgets and on
# the other modules only widgets use (QtPrintSupport, QtMultimedia, QtNetwork). QtGui is
# allowed: the core draws and reads images (the demo site's logo, the agency logo).
execute_process(COMMAND ${READELF} -d ${PROGRAM} OUTPUT_VARIABLE dyn RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${READELF} -d ${PROGRAM} failed (${rc})")
endif()
string(REGEX MATCHALL "\\(NEEDED\\)[^\n]*\\[[^]\n]*\\]" needed "${dyn}")
if(NOT needed MATCHES "libQt6Core")
  message(FATAL_ERROR "No Qt library among the needed libraries of ${PROGRAM}: ${dyn}")
endif()
set(faults)
foreach(n ${needed})
  if(n MATCHES "libQt6(Widgets|PrintSupport|Multimedia[A-Za-z]*|Network|OpenGLWidgets)")
    list(APPEND faults "${n}")
  endif()
endforeach()
if(faults)
  list(JOIN faults "\n  " text)
  get_filename_component(name ${PROGRAM} NAME)
  message(FATAL_ERROR "${name} links widget-level libraries:\n  ${text}")
endif()
get_filename_component(name ${PROGRAM} NAME)
message(STATUS "${name} needs no widget library.")
