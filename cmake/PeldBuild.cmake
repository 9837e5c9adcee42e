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
