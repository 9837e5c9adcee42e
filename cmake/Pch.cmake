# Shared precompiled headers. Each one is built once, by a small host library, and reused
# by every target of its kind; a header's contents depend on the Qt modules (QtTest brings
# its widget helpers only where QtWidgets is linked), hence one per kind:
#   logic         the layers below the widgets
#   widgets       the widgets layer and the executable
#   test_logic    the tests of the layers below the widgets, and their doubles
#   test_widgets  the other tests, and their doubles
option(PELD_PCH "Reuse shared precompiled headers" ON)

set(_peld_pch_dir "${CMAKE_CURRENT_LIST_DIR}/pch")
set(_peld_pch_libs_logic Qt6::Core Qt6::Gui QCoro6::Core)
set(_peld_pch_libs_widgets ${_peld_pch_libs_logic} Qt6::Widgets)
set(_peld_pch_libs_test_logic ${_peld_pch_libs_logic} Qt6::Test)
set(_peld_pch_libs_test_widgets ${_peld_pch_libs_widgets} Qt6::Test)

# Builds the precompiled header of `kind`. The test kinds are added from tests/, as
# QtTest defines the folder of the target (QT_TESTCASE_BUILDDIR) and the header must see
# the same definition as the tests that reuse it.
function(peld_add_pch_host kind)
  if(PELD_PCH)
    add_library(peld_pch_${kind} STATIC "${_peld_pch_dir}/host.cpp")
    target_link_libraries(peld_pch_${kind} PRIVATE ${_peld_pch_libs_${kind}})
    target_precompile_headers(peld_pch_${kind} PRIVATE "${_peld_pch_dir}/${kind}.h")
    # No time stamp in the header, so the compiler cache can reuse what was built with it.
    target_compile_options(peld_pch_${kind} PRIVATE
      $<$<CXX_COMPILER_ID:Clang>:SHELL:-Xclang -fno-pch-timestamp>)
    set_target_properties(peld_pch_${kind} PROPERTIES AUTOMOC OFF)
  endif()
endfunction()

peld_add_pch_host(logic)
peld_add_pch_host(widgets)

# Lets `target` compile with the shared precompiled header of `kind`.
function(peld_use_pch target kind)
  if(PELD_PCH)
    target_precompile_headers(${target} REUSE_FROM peld_pch_${kind})
  endif()
endfunction()
