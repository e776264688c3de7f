# orva_compile_dialogs(<out-var> <file.dlg> ...)
# Compiles each dialog template text (platform/ui/dlgc/dlg_text.h) with orva_dlgc at build time
# into extended template bytes in this directory's build folder, and sets <out-var> to their
# (5, id, file) triples for orva_add_resources or the ORVAVIEW_RESOURCES list: RT_DIALOG under the
# id of the file's DIALOG line. Call it in the directory of the orva_add_resources call, whose
# custom command then knows how the files are made.
function(orva_compile_dialogs out_var)
  set(triples "")
  foreach(dlg IN LISTS ARGN)
    get_filename_component(path "${dlg}" ABSOLUTE)
    file(STRINGS "${path}" head REGEX "^[ \t]*DIALOG[ \t]+[0-9]+" LIMIT_COUNT 1)
    string(REGEX MATCH "[0-9]+" id "${head}")
    if(NOT id)
      message(FATAL_ERROR "orva_compile_dialogs: ${path} has no \"DIALOG <id>\" line")
    endif()
    get_filename_component(name "${path}" NAME_WE)
    set(bin "${CMAKE_CURRENT_BINARY_DIR}/dialogs/${name}.dlgbin")
    add_custom_command(OUTPUT "${bin}"
      COMMAND "${CMAKE_COMMAND}" -E make_directory "${CMAKE_CURRENT_BINARY_DIR}/dialogs"
      COMMAND orva_dlgc "${path}" "${bin}"
      DEPENDS orva_dlgc "${path}"
      COMMENT "Dialog template ${name}"
      VERBATIM)
    list(APPEND triples 5 ${id} "${bin}")
  endforeach()
  set(${out_var} ${triples} PARENT_SCOPE)
endfunction()
