# The compiler cache, the same for every way of building (make, cmake --build, ninja, an
# IDE): each compile goes through a launcher script in the build folder that sets the
# cache's settings and runs ccache.
#   CCACHE_DIR        one cache for every checkout (~/.cache/peld-ccache unless the
#                     environment names another when building)
#   CCACHE_BASEDIR    paths relative to this checkout, so a second clone or worktree hits
#   CCACHE_NOHASHDIR  the same entries
#   CCACHE_SLOPPINESS the shared precompiled headers carry no time stamp; these let the
#   CCACHE_PCH_EXTSUM cache use them, and the `.sum` beside each header stands for its
#                     bytes, which differ between checkouts (cmake/Pch.cmake)
option(PELD_CCACHE "Compile through the compiler cache when ccache is installed" ON)
find_program(CCACHE_PROGRAM ccache)
if(PELD_CCACHE AND CCACHE_PROGRAM)
  set(PELD_CCACHE_DEFAULT_DIR "$ENV{HOME}/.cache/peld-ccache" CACHE PATH
      "Cache folder used when the environment names none")
  set(_peld_launcher "${PROJECT_BINARY_DIR}/ccache-launcher.sh")
  file(CONFIGURE OUTPUT "${_peld_launcher}" @ONLY CONTENT [=[#!/bin/sh
export CCACHE_DIR="${CCACHE_DIR:-@PELD_CCACHE_DEFAULT_DIR@}"
export CCACHE_BASEDIR="@PROJECT_SOURCE_DIR@"
export CCACHE_NOHASHDIR=1
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
export CCACHE_PCH_EXTSUM=1
exec "@CCACHE_PROGRAM@" "$@"
]=])
  file(CHMOD "${_peld_launcher}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
       WORLD_READ WORLD_EXECUTE)
  set(CMAKE_CXX_COMPILER_LAUNCHER "${_peld_launcher}")
endif()
