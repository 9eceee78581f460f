# ctest check: the data core includes no widget header. Run as
#   cmake -DSOURCE_DIR=<repo> -DWIDGETS_HEADERS=<QtWidgets include dir>
#         -DGUI_HEADERS=<QtGui include dir> -P CheckCoreIncludes.cmake
# Fails, listing each offending line, when a source of a core folder includes a header of
# QtWidgets (or of any other widget-level module: QtPrintSupport, QtMultimedia) or of a
# folder of the widget line (widgets/, desktop/, app/, editors/). src/platform, the
# bottom of the core, and src/formstream (QtCore only) do not include QtGui headers either.
if(NOT DEFINED CORE_DIRS)
  set(CORE_DIRS platform spelling foundation server session settings errorreport report reportlayouts
      formstream)
endif()

function(header_names dir out)
  file(GLOB entries RELATIVE ${dir} ${dir}/Q*)
  set(names)
  foreach(e ${entries})
    if(NOT e MATCHES "\\.")  # the class-named headers: QWidget, QDialog, ...
      list(APPEND names ${e})
    endif()
  endforeach()
  set(${out} ${names} PARENT_SCOPE)
endfunction()

header_names(${WIDGETS_HEADERS} widget_names)
header_names(${GUI_HEADERS} gui_names)
if(NOT widget_names OR NOT gui_names)
  message(FATAL_ERROR "No Qt headers found in ${WIDGETS_HEADERS} or ${GUI_HEADERS}")
endif()
list(JOIN widget_names "|" widget_alt)
list(JOIN gui_names "|" gui_alt)
set(widget_re "#[ \t]*include[ \t]*[<\"]((${widget_alt})|Qt(Widgets|PrintSupport|Multimedia[A-Za-z]*)/[^>\"]*|Qt(Widgets|PrintSupport|Multimedia))[>\"]")
set(layer_re "#[ \t]*include[ \t]*\"(widgets|desktop|app|editors)/")
set(gui_re "#[ \t]*include[ \t]*[<\"]((${gui_alt})|QtGui/[^>\"]*|QtGui)[>\"]")

set(faults)
foreach(d ${CORE_DIRS})
  file(GLOB_RECURSE files ${SOURCE_DIR}/src/${d}/*.h ${SOURCE_DIR}/src/${d}/*.cpp ${SOURCE_DIR}/src/${d}/*.in)
  foreach(f ${files})
    file(STRINGS ${f} lines REGEX "#[ \t]*include")
    foreach(line ${lines})
      if(line MATCHES "${widget_re}" OR line MATCHES "${layer_re}"
         OR ((d STREQUAL "platform" OR d STREQUAL "formstream") AND line MATCHES "${gui_re}"))
        file(RELATIVE_PATH rel ${SOURCE_DIR} ${f})
        list(APPEND faults "${rel}: ${line}")
      endif()
    endforeach()
  endforeach()
endforeach()

if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "The data core includes widget-level headers:\n  ${text}")
endif()
message(STATUS "The data core includes no widget-level header.")
