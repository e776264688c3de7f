# Every library's code exists once in a process: no platform symbol (a name in namespace platform,
# or its vtable, type information or guard variable) may have a strong definition (nm's T, D, B or
# R) in two of the staged programs, libraries and plug-ins. Weak definitions (inline functions,
# the type information of classes without a key function) come out wherever they are used and
# resolve to one. A static platform library linked into two shared libraries gives each its
# own copy of the platform's state (the window table, the icon factory, the ANSI code page), and
# the process then works only as long as symbol interposition happens to pick one.
#   cmake -DSTAGE_BIN=<folder> [-DEXTRA_OBJECTS=<file;...>] -P check_one_copy.cmake
# EXTRA_OBJECTS are checked together with the staged ones (the check's own test gives it a second
# copy to find).
cmake_minimum_required(VERSION 3.25)
find_program(NM_PROGRAM nm REQUIRED)

file(GLOB_RECURSE candidates LIST_DIRECTORIES false "${STAGE_BIN}/*")
list(APPEND candidates ${EXTRA_OBJECTS})
set(objects "")
foreach(file IN LISTS candidates)
  if(IS_SYMLINK "${file}")
    continue()
  endif()
  file(READ "${file}" magic LIMIT 4 HEX)
  if(magic STREQUAL "7f454c46")
    list(APPEND objects "${file}")
  endif()
endforeach()
list(LENGTH objects object_count)
if(object_count EQUAL 0)
  message(FATAL_ERROR "no programs or libraries in ${STAGE_BIN}")
endif()

set(failed FALSE)
foreach(object IN LISTS objects)
  execute_process(COMMAND "${NM_PROGRAM}" -D --defined-only "${object}" OUTPUT_VARIABLE nm_out
                  RESULT_VARIABLE nm_rc ERROR_QUIET)
  if(NOT nm_rc EQUAL 0)
    continue()
  endif()
  string(REGEX MATCHALL "[0-9a-fA-F]+ [TDBR] _Z(T[VIST]|GV|TH|TW|Z)?N[KVRO]*8platform[A-Za-z0-9_.$]*" defined
         "${nm_out}")
  foreach(entry IN LISTS defined)
    string(REGEX REPLACE "^[0-9a-fA-F]+ [TDBR] " "" name "${entry}")
    string(MAKE_C_IDENTIFIER "${name}" key)
    if(DEFINED "seen_${key}")
      get_filename_component(first "${seen_${key}}" NAME)
      get_filename_component(second "${object}" NAME)
      message(SEND_ERROR "${name} is defined in ${first} and in ${second}")
      set(failed TRUE)
    else()
      set("seen_${key}" "${object}")
    endif()
  endforeach()
endforeach()
if(failed)
  message(FATAL_ERROR "a platform symbol is defined in two of the staged objects")
endif()
message(STATUS "${object_count} staged objects, each platform symbol defined once")
