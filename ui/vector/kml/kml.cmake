# The KML document model of orvaview: the element classes, their value codecs, schemas and
# extended data, the icon cache and the loading and saving of KML files and KMZ archives.
# Included from ui/CMakeLists.txt, so its rules belong to the library's own folder.
target_sources(orvaview_vector PRIVATE
  vector/kml/kml_values.cpp
  vector/kml/kml_elements.cpp
  vector/kml/kml_extended_data.cpp
  vector/kml/kml_image_cache.cpp
  vector/kml/kml_document.cpp
  vector/kml/kml_styles.cpp
  vector/kml/kml_views.cpp
  vector/kml/kml_features.cpp
  vector/kml/kml_geometries.cpp
  vector/kml/kml_globe.cpp
  vector/kml/kml_balloon_text.cpp
  vector/kml/kml_balloon.cpp
  vector/kml/kml_balloon_window.cpp
  vector/vector_shape_sink.cpp)

# The default icon ("PNG" 100), a pushpin drawn with Cairo at build time.
find_package(PkgConfig REQUIRED)
pkg_check_modules(ORVA_KML_CAIRO REQUIRED IMPORTED_TARGET cairo)
add_executable(kml_make_pushpin vector/kml/tools/make_pushpin.cpp)
target_link_libraries(kml_make_pushpin PRIVATE PkgConfig::ORVA_KML_CAIRO orva_warnings)
set_target_properties(kml_make_pushpin PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}")
set(orva_kml_pushpin "${CMAKE_CURRENT_BINARY_DIR}/kml/pushpin_100.png")
add_custom_command(OUTPUT "${orva_kml_pushpin}"
  COMMAND "${CMAKE_COMMAND}" -E make_directory "${CMAKE_CURRENT_BINARY_DIR}/kml"
  COMMAND "$<TARGET_FILE:kml_make_pushpin>" "${orva_kml_pushpin}"
  DEPENDS kml_make_pushpin
  COMMENT "The default KML icon"
  VERBATIM)
set_property(GLOBAL APPEND PROPERTY ORVAVIEW_RESOURCES PNG 100 "${orva_kml_pushpin}")

# The balloon's dialog template (2003).
orva_compile_dialogs(orva_kml_dialog_triples "${CMAKE_CURRENT_SOURCE_DIR}/vector/kml/resources/dialogs/balloon.dlg")
set_property(GLOBAL APPEND PROPERTY ORVAVIEW_RESOURCES ${orva_kml_dialog_triples})

add_subdirectory(vector/kml/tests)
