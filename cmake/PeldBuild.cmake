# Every tst_*.cpp under tests/ (outside tests/support) becomes one test executable,
# registered with CTest under its path: tests/store/tst_migrations.cpp -> store/tst_migrations.
function(peld_collect_tests)
  file(GLOB_RECURSE test_sources RELATIVE "${CMAKE_CURRENT_SOURCE_DIR}" CONFIGURE_DEPENDS
    "${CMAKE_CURRENT_SOURCE_DIR}/*/tst_*.cpp")
  foreach(rel IN LISTS test_sources)
    if(rel MATCHES "^support/")
      continue()
    endif()
    string(REGEX REPLACE "\\.cpp$" "" name "${rel}")
    string(REPLACE "/" "_" target "${name}")
    add_executable(${target} "${rel}")
    target_link_libraries(${target} PRIVATE peld_testsupport)
    add_test(NAME ${name} COMMAND ${target})
    set_tests_properties(${name} PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;PELD_TEST_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
      TIMEOUT 300)
  endforeach()
endfunction()
