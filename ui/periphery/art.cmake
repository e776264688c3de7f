# The periphery controls' pictures, drawn at build time by orva_artgen and appended to the library's
# resource list: the slider sprite "GZ" 2014, the splash background "GZ" 107, the push pin "PNG"
# 100, the map tools' cursors (RT_GROUP_CURSOR, 12) and the progress dialogs' wait icons (RT_ICON
# 102, 103). Included from the directory of the resource table, whose custom command then knows how
# the files are made.
find_package(ZLIB REQUIRED)
add_executable(orva_artgen "${CMAKE_CURRENT_LIST_DIR}/artgen/orva_artgen.cpp")
target_link_libraries(orva_artgen PRIVATE ZLIB::ZLIB orva_warnings)
set_target_properties(orva_artgen PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${ORVA_TOOL_BIN}")
set(orva_art_dir "${CMAKE_CURRENT_BINARY_DIR}/art")
set(orva_cursor_ids 100 101 102 103 104 105 106 107 108 109 110 111 112 113 114 115 116 117 118 119
    120 121 122 123 124 125 2024 2025 2026)
set(orva_art_files "${orva_art_dir}/slider.bmp.gz" "${orva_art_dir}/splash.bmp.gz" "${orva_art_dir}/pushpin.png")
set(orva_art_triples GZ 2014 "${orva_art_dir}/slider.bmp.gz" GZ 107 "${orva_art_dir}/splash.bmp.gz"
    PNG 100 "${orva_art_dir}/pushpin.png")
# The progress dialogs' wait icons: RT_ICON (3) 102 and 103.
foreach(id IN ITEMS 102 103)
  list(APPEND orva_art_files "${orva_art_dir}/icon_${id}.ico")
  list(APPEND orva_art_triples 3 ${id} "${orva_art_dir}/icon_${id}.ico")
endforeach()
foreach(id IN LISTS orva_cursor_ids)
  list(APPEND orva_art_files "${orva_art_dir}/cursor_${id}.cur")
  list(APPEND orva_art_triples 12 ${id} "${orva_art_dir}/cursor_${id}.cur")
endforeach()
add_custom_command(OUTPUT ${orva_art_files}
  COMMAND "${CMAKE_COMMAND}" -E make_directory "${orva_art_dir}"
  COMMAND orva_artgen "${orva_art_dir}"
  DEPENDS orva_artgen
  COMMENT "Pictures of the view library"
  VERBATIM)
set_property(GLOBAL APPEND PROPERTY ORVAVIEW_RESOURCES ${orva_art_triples})
