# Tests and their support, linked by layer.
#
# A test under tests/<layer>/ links that layer's library (with the ones before it) and
# nothing above it, so a change in a higher layer neither rebuilds nor relinks it. A test
# in any other folder (tests/app) links everything. PELD_TEST_LIBS_<target> adds what a
# test needs beyond its layer (Qt6::Widgets for a logic class driven through a widget).

# The highest layer (an index into PELD_BUILT_LAYERS, -1 for none) that `file` includes,
# directly or through headers of tests/support.
function(_peld_support_layer file out)
  set(best -1)
  set(pending "${file}")
  set(seen "")
  while(pending)
    list(POP_FRONT pending current)
    if(current IN_LIST seen OR NOT EXISTS "${current}")
      continue()
    endif()
    list(APPEND seen "${current}")
    file(STRINGS "${current}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[a-z_]+/")
    foreach(line IN LISTS lines)
      string(REGEX MATCH "\"([a-z_]+)/([^\"]+)\"" _ "${line}")
      if(CMAKE_MATCH_1 STREQUAL "support")
        list(APPEND pending "${CMAKE_CURRENT_SOURCE_DIR}/support/${CMAKE_MATCH_2}")
      else()
        list(FIND PELD_BUILT_LAYERS "${CMAKE_MATCH_1}" index)
        if(index GREATER best)
          set(best ${index})
        endif()
      endif()
    endforeach()
  endwhile()
  set(${out} ${best} PARENT_SCOPE)
endfunction()

# One support library per layer, peld_testsupport_<layer>: the sources of tests/support
# whose highest layer (what they and their header include, or PELD_SUPPORT_LAYER_<name>
# where a source needs a library its includes do not show) is that one, linked with the
# support library of the layer before.
function(peld_add_test_support)
  file(GLOB support_sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/support/*.cpp")
  foreach(source IN LISTS support_sources)
    get_filename_component(stem "${source}" NAME_WE)
    _peld_support_layer("${source}" index)
    _peld_support_layer("${CMAKE_CURRENT_SOURCE_DIR}/support/${stem}.h" header_index)
    if(header_index GREATER index)
      set(index ${header_index})
    endif()
    if(DEFINED PELD_SUPPORT_LAYER_${stem})
      list(FIND PELD_BUILT_LAYERS "${PELD_SUPPORT_LAYER_${stem}}" declared)
      if(declared GREATER index)
        set(index ${declared})
      endif()
    endif()
    if(index LESS 0)
      set(index 0)
    endif()
    list(GET PELD_BUILT_LAYERS ${index} layer)
    list(APPEND sources_${layer} "${source}")
  endforeach()

  set(previous "")
  foreach(layer IN LISTS PELD_BUILT_LAYERS)
    set(target peld_testsupport_${layer})
    if(sources_${layer})
      add_library(${target} STATIC ${sources_${layer}})
      peld_moc_alone(${target})
      target_link_libraries(${target} PUBLIC ${previous} peld_${layer} peld_qt_test)
      target_include_directories(${target} PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}")
      _peld_test_pch(${target} ${layer})
    else()
      add_library(${target} INTERFACE)
      target_link_libraries(${target} INTERFACE ${previous} peld_${layer} peld_qt_test)
      target_include_directories(${target} INTERFACE "${CMAKE_CURRENT_SOURCE_DIR}")
    endif()
    set(previous ${target})
  endforeach()
endfunction()

function(_peld_test_pch target layer)
  if(layer STREQUAL "ui" OR NOT layer IN_LIST PELD_BUILT_LAYERS OR "Qt6::Widgets" IN_LIST PELD_TEST_LIBS_${target})
    peld_use_pch(${target} test_widgets)
  else()
    peld_use_pch(${target} test_logic)
  endif()
endfunction()

# A test that includes its own "<stem>.moc" (and no other moc output) gets it from moc run
# on that file alone. AUTOMOC would run moc with every include folder of the target, so
# that it reads some 3,000 headers of Qt and the standard library for each test (seconds
# of a build's time each) and gives the same text. A test class's declaration must
# therefore not depend on a macro from a header (an #if around its slots); the macros moc
# knows itself (slots, signals, Q_INVOKABLE...) need none.
function(_peld_test_moc target rel)
  set(source "${CMAKE_CURRENT_SOURCE_DIR}/${rel}")
  get_filename_component(stem "${rel}" NAME_WE)
  file(STRINGS "${source}" moc_includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]*moc[^\"]*\"")
  if(NOT moc_includes MATCHES "\"${stem}\\.moc\"" OR moc_includes MATCHES "moc_")
    return()
  endif()
  set(folder "${CMAKE_CURRENT_BINARY_DIR}/${target}_moc")
  set(output "${folder}/${stem}.moc")
  add_custom_command(OUTPUT "${output}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${folder}"
    COMMAND Qt6::moc "${source}" -o "${output}"
    DEPENDS "${source}" Qt6::moc
    COMMENT "moc ${rel}"
    VERBATIM)
  set_source_files_properties("${rel}" PROPERTIES SKIP_AUTOMOC ON)
  set_target_properties(${target} PROPERTIES AUTOMOC OFF)
  target_sources(${target} PRIVATE "${output}")
  target_include_directories(${target} PRIVATE "${folder}")
endfunction()

# Every tst_*.cpp under tests/ (outside tests/support) becomes one test executable,
# registered with CTest under its path: tests/store/tst_migrations.cpp -> store/tst_migrations.
function(peld_collect_tests)
  list(GET PELD_BUILT_LAYERS -1 top)
  file(GLOB_RECURSE test_sources RELATIVE "${CMAKE_CURRENT_SOURCE_DIR}" CONFIGURE_DEPENDS
    "${CMAKE_CURRENT_SOURCE_DIR}/*/tst_*.cpp")
  foreach(rel IN LISTS test_sources)
    if(rel MATCHES "^support/")
      continue()
    endif()
    string(REGEX REPLACE "\\.cpp$" "" name "${rel}")
    string(REPLACE "/" "_" target "${name}")
    string(REGEX REPLACE "/.*" "" folder "${rel}")
    if(folder IN_LIST PELD_BUILT_LAYERS)
      set(layer ${folder})
    else()
      set(layer ${top})
    endif()
    add_executable(${target} "${rel}")
    _peld_test_moc(${target} "${rel}")
    target_link_libraries(${target} PRIVATE peld_testsupport_${layer} ${PELD_TEST_LIBS_${target}})
    _peld_test_pch(${target} ${folder})
    add_test(NAME ${name} COMMAND ${target})
    set_tests_properties(${name} PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;PELD_TEST_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
      TIMEOUT 300)
  endforeach()
endfunction()
