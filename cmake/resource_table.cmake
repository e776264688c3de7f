# Writes the C++ table of binary resources listed in RESOURCE_LIST (lines of type, name and file
# separated by tabs) to OUTPUT; run by orva_add_resources at build time.
file(STRINGS "${RESOURCE_LIST}" lines)

function(resource_key text out)
  if(text MATCHES "^[0-9]+$")
    math(EXPR id "${text} % 65536")
    set(${out} "{nullptr, ${id}}" PARENT_SCOPE)
  else()
    string(REPLACE "\\" "\\\\" text "${text}")
    string(REPLACE "\"" "\\\"" text "${text}")
    set(${out} "{L\"${text}\", 0}" PARENT_SCOPE)
  endif()
endfunction()

set(arrays "")
set(entries "")
set(index 0)
foreach(line IN LISTS lines)
  string(REPLACE "\t" ";" fields "${line}")
  list(GET fields 0 type)
  list(GET fields 1 name)
  list(GET fields 2 path)
  file(READ "${path}" hex HEX)
  string(LENGTH "${hex}" digits)
  math(EXPR size "${digits} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  # One more byte keeps an empty file's array valid.
  string(APPEND arrays "const unsigned char kBytes${index}[] = {${bytes}0};\n")
  resource_key("${type}" type_key)
  resource_key("${name}" name_key)
  string(APPEND entries "    {${type_key}, ${name_key}, kBytes${index}, ${size}},\n")
  math(EXPR index "${index} + 1")
endforeach()

set(text "// Generated from ${RESOURCE_LIST}.
#include <platform/binary_resources.h>
#include <platform/string_resources.h>

namespace
{
${arrays}
const platform::binary_resource_entry kEntries[] = {
${entries}};

struct resource_table
{
    resource_table()
    {
        platform::add_binary_resources(platform::module_of(kEntries), kEntries,
                                       sizeof kEntries / sizeof kEntries[0]);
    }
    ~resource_table() { platform::remove_binary_resources(platform::module_of(kEntries)); }
};
const resource_table g_resource_table;
} // namespace
")
file(WRITE "${OUTPUT}.new" "${text}")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
