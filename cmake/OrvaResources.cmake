# orva_add_resources(<target> <type> <name-or-id> <file> [<type> <name-or-id> <file> ...])
# Compiles the files into the target as a table of binary resources, which the module registers
# under its module handle when it loads (platform/binary_resources.h). A type or name of digits
# only is an integer id (its low 16 bits), anything else a text. A module has one table, so a
# target lists all its resources in one call.
set(ORVA_RESOURCE_TABLE_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/resource_table.cmake")

function(orva_add_resources target)
  list(LENGTH ARGN count)
  math(EXPR rest "${count} % 3")
  if(count EQUAL 0 OR NOT rest EQUAL 0)
    message(FATAL_ERROR "orva_add_resources(${target}): expected <type> <name-or-id> <file> triples")
  endif()
  get_property(listed TARGET ${target} PROPERTY ORVA_RESOURCE_TABLE SET)
  if(listed)
    message(FATAL_ERROR "orva_add_resources(${target}): a target lists its resources in one call")
  endif()
  set_property(TARGET ${target} PROPERTY ORVA_RESOURCE_TABLE ON)

  set(base "${CMAKE_CURRENT_BINARY_DIR}/${target}_resources")
  set(listing "")
  set(files "")
  set(args ${ARGN})
  while(args)
    list(POP_FRONT args type name file)
    get_filename_component(path "${file}" ABSOLUTE)
    string(APPEND listing "${type}\t${name}\t${path}\n")
    list(APPEND files "${path}")
  endwhile()
  # Generated files are rewritten only when their text changes, so configuring again rebuilds nothing.
  file(GENERATE OUTPUT "${base}.list" CONTENT "${listing}")
  add_custom_command(OUTPUT "${base}.cpp"
    COMMAND "${CMAKE_COMMAND}" -DSPEC=${base}.list -DOUTPUT=${base}.cpp
      -P "${ORVA_RESOURCE_TABLE_SCRIPT}"
    DEPENDS ${files} "${base}.list" "${ORVA_RESOURCE_TABLE_SCRIPT}"
    COMMENT "Resource table of ${target}"
    VERBATIM)
  target_sources(${target} PRIVATE "${base}.cpp")
endfunction()
