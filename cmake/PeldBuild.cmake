# One static library per layer. A layer's sources are every .cpp/.h/.qrc in its
# folder tree, so adding a file needs no edit here.
#
#   peld_layer(store DEPS peld_core peld_platform LIBS SQLiteCpp)
function(peld_layer name)
  cmake_parse_arguments(ARG "" "" "DEPS;LIBS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
    "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp"
    "${CMAKE_CURRENT_SOURCE_DIR}/*.h"
    "${CMAKE_CURRENT_SOURCE_DIR}/*.qrc")
  add_library(peld_${name} STATIC ${sources})
  target_include_directories(peld_${name} PUBLIC "${PROJECT_SOURCE_DIR}/src" "${PROJECT_BINARY_DIR}/generated")
  target_link_libraries(peld_${name} PUBLIC ${ARG_DEPS} ${ARG_LIBS})
endfunction()

# Every tests/<folder>/tst_*.cpp becomes one test executable registered with CTest.
function(peld_tests_in folder)
  file(GLOB test_sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${folder}/tst_*.cpp")
  foreach(src IN LISTS test_sources)
    get_filename_component(stem "${src}" NAME_WE)
    set(target "${folder}_${stem}")
    add_executable(${target} "${src}")
    target_link_libraries(${target} PRIVATE peld_testsupport)
    add_test(NAME ${folder}/${stem} COMMAND ${target})
    set_tests_properties(${folder}/${stem} PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;PELD_TEST_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
      TIMEOUT 300)
  endforeach()
endfunction()
