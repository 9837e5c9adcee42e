# Shared precompiled headers. Each one is built once, by a small host library, and reused
# by every target of its kind; a header's contents depend on the Qt modules (QtTest brings
# its widget helpers only where QtWidgets is linked), hence one per kind:
#   logic         the layers below the widgets
#   widgets       the widgets layer and the executable
#   test_logic    the tests of the layers below the widgets, and their doubles
#   test_widgets  the other tests, and their doubles
#
# The compiler cache and a second checkout: a precompiled header holds the absolute paths
# of the checkout it was built in, so its bytes differ between two clones of the same
# commit and every object that uses it would miss the cache. Three things make the cache
# work across checkouts:
#   - the header is used through `-include-pch <file>` alone, a path the cache rewrites
#     relative to the checkout (CMake's own reuse also adds an absolute `-include`);
#   - next to each header lies a `.sum` file that names what it was built from, which the
#     cache hashes in place of the header's bytes (cmake/Ccache.cmake sets
#     CCACHE_PCH_EXTSUM); the headers inside it are still checked one by one, as they are
#     listed among each object's dependencies;
#   - the header itself is never taken from the cache, so it always holds this checkout's
#     paths.
option(PELD_PCH "Reuse shared precompiled headers" ON)

set(_peld_pch_dir "${CMAKE_CURRENT_LIST_DIR}/pch")
set(_peld_pch_libs_logic Qt6::Core Qt6::Gui QCoro6::Core)
set(_peld_pch_libs_widgets ${_peld_pch_libs_logic} Qt6::Widgets)
set(_peld_pch_libs_test_logic ${_peld_pch_libs_logic} peld_qt_test)
set(_peld_pch_libs_test_widgets ${_peld_pch_libs_widgets} peld_qt_test)

# Qt Test as the tests use it. Qt6::Test itself also defines the test's source and build
# folders (QT_TESTCASE_SOURCEDIR, QT_TESTCASE_BUILDDIR) as absolute paths, which only
# QFINDTESTDATA reads (the tests find their data through PELD_TEST_SOURCE_DIR) and which
# would make every test object differ between two checkouts.
add_library(peld_qt_test INTERFACE)
get_target_property(_peld_qt_test_includes Qt6::Test INTERFACE_INCLUDE_DIRECTORIES)
get_target_property(_peld_qt_test_links Qt6::Test INTERFACE_LINK_LIBRARIES)
target_include_directories(peld_qt_test SYSTEM INTERFACE ${_peld_qt_test_includes})
target_link_libraries(peld_qt_test INTERFACE "$<TARGET_FILE:Qt6::Test>" ${_peld_qt_test_links})
target_compile_definitions(peld_qt_test INTERFACE QT_TESTLIB_LIB)

# Builds the precompiled header of `kind`. The test kinds are added from tests/, where
# the tests' own options (tests/CMakeLists.txt) apply to the header too.
function(peld_add_pch_host kind)
  if(NOT PELD_PCH)
    return()
  endif()
  set(target peld_pch_${kind})
  add_library(${target} STATIC "${_peld_pch_dir}/host.cpp")
  target_link_libraries(${target} PRIVATE ${_peld_pch_libs_${kind}})
  target_precompile_headers(${target} PRIVATE "${_peld_pch_dir}/${kind}.h")
  # No time stamp in the header, so objects built with it can come from the cache.
  target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:Clang>:SHELL:-Xclang -fno-pch-timestamp>)
  set_target_properties(${target} PROPERTIES AUTOMOC OFF CXX_COMPILER_LAUNCHER "")

  # Where CMake builds the header: a folder per configuration under a multi-config
  # generator (Ninja Multi-Config, an IDE's), where peld_use_pch leaves the reuse to CMake.
  set(folder "${CMAKE_CURRENT_BINARY_DIR}/CMakeFiles/${target}.dir")
  get_property(multi_config GLOBAL PROPERTY GENERATOR_IS_MULTI_CONFIG)
  if(multi_config)
    set(configs ${CMAKE_CONFIGURATION_TYPES})
  else()
    set_property(GLOBAL PROPERTY PELD_PCH_FILE_${kind} "${folder}/cmake_pch.hxx.pch")
    set(configs "${CMAKE_BUILD_TYPE}")
  endif()
  # What the header is built from, apart from the headers it includes: its kind, its
  # own text, the compiler and the options of this build. Not where the build folder
  # lies or what it is called: each object's own command names the header by its path,
  # which the cache sees relative to the build folder, so two build folders of any name
  # share the cache's entries.
  file(READ "${_peld_pch_dir}/${kind}.h" text)
  foreach(config_name IN LISTS configs)
    string(TOUPPER "${config_name}" config)
    string(SHA256 sum "${kind}|${text}|${CMAKE_CXX_COMPILER_ID} ${CMAKE_CXX_COMPILER_VERSION}|${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${config}}|${PELD_WERROR}|${PELD_SANITIZE}|${PELD_HARDEN}")
    if(multi_config)
      file(WRITE "${folder}/${config_name}/cmake_pch.hxx.pch.sum" "${sum}\n")
    else()
      file(WRITE "${folder}/cmake_pch.hxx.pch.sum" "${sum}\n")
    endif()
  endforeach()
endfunction()

peld_add_pch_host(logic)
peld_add_pch_host(widgets)

# Lets `target` compile with the shared precompiled header of `kind`. Called once every
# source of the target is known: each waits for the header itself, as a dependency on its
# host target orders only the host's own generated files before the target's objects.
function(peld_use_pch target kind)
  if(NOT PELD_PCH)
    return()
  endif()
  get_property(multi_config GLOBAL PROPERTY GENERATOR_IS_MULTI_CONFIG)
  if(multi_config)
    # One header per configuration: CMake's own reuse names each and waits for it (at the
    # cost of the absolute `-include` it adds, which a second checkout's cache misses).
    target_precompile_headers(${target} REUSE_FROM peld_pch_${kind})
    target_compile_options(${target} PRIVATE -Winvalid-pch)
    return()
  endif()
  get_property(pch GLOBAL PROPERTY PELD_PCH_FILE_${kind})
  add_dependencies(${target} peld_pch_${kind})
  target_compile_options(${target} PRIVATE -Winvalid-pch "SHELL:-include-pch ${pch}")
  get_target_property(sources ${target} SOURCES)
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  set_property(SOURCE ${sources} APPEND PROPERTY OBJECT_DEPENDS "${pch}")
endfunction()
