# Shapefile sets with their dBASE table, projection and style file, and laser point text data with
# its definition file. Included from ui/CMakeLists.txt, so its rules belong to the library's own
# folder.
target_sources(orvaview_vector PRIVATE
  vector/shapefile/shapefile_read.cpp
  vector/shapefile/shapefile_styles.cpp
  vector/shapefile/shapefile_shapes.cpp
  vector/pointdata/lp_data.cpp)

add_subdirectory(vector/shapefile/tests)
