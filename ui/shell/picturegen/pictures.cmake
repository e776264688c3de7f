# The shell's stock pictures, drawn at build time by orva_shell_pictures and appended to the
# library's resource list: the UI manager's icon strips (RT_BITMAP 102 and 103) and the overview
# map's world picture ("JPG" 100). The world picture is resampled from the world raster of the
# xplanet-images package (GPL-2+) when it is installed, else drawn procedurally. Included from the
# directory of the resource table.
add_executable(orva_shell_pictures "${CMAKE_CURRENT_LIST_DIR}/orva_shell_pictures.cpp")
target_link_libraries(orva_shell_pictures PRIVATE orvacore orva_warnings)
set_target_properties(orva_shell_pictures PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${ORVA_TOOL_BIN}")
find_file(ORVA_WORLD_RASTER earth.jpg PATHS /usr/share/xplanet/images NO_DEFAULT_PATH)
if(NOT ORVA_WORLD_RASTER)
  set(ORVA_WORLD_RASTER "")
endif()
set(orva_shell_picture_dir "${CMAKE_CURRENT_BINARY_DIR}/shell_pictures")
set(orva_shell_picture_files "${orva_shell_picture_dir}/stock_102.bmp" "${orva_shell_picture_dir}/stock_103.bmp"
    "${orva_shell_picture_dir}/world.jpg")
add_custom_command(OUTPUT ${orva_shell_picture_files}
  COMMAND "${CMAKE_COMMAND}" -E make_directory "${orva_shell_picture_dir}"
  COMMAND orva_shell_pictures "${orva_shell_picture_dir}" "${ORVA_WORLD_RASTER}"
  DEPENDS orva_shell_pictures ${ORVA_WORLD_RASTER}
  COMMENT "Stock pictures of the shell"
  VERBATIM)
set_property(GLOBAL APPEND PROPERTY ORVAVIEW_RESOURCES
  2 102 "${orva_shell_picture_dir}/stock_102.bmp"
  2 103 "${orva_shell_picture_dir}/stock_103.bmp"
  JPG 100 "${orva_shell_picture_dir}/world.jpg")
