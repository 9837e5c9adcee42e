# Run by CPack twice, so that the package's modes do not depend on the umask of whoever
# packages (CMake's own folder permissions are masked by it):
#   - once the package's files lie in its staging folder (CPACK_PRE_BUILD_SCRIPTS):
#     folders 0755, the programs under bin/ 0755 and every other file 0644, so that every
#     user reads the desktop entry, the icons and the metadata;
#   - once the package is made (CPACK_POST_BUILD_SCRIPTS, with CPACK_PACKAGE_FILES): the
#     members of the .deb archive itself 0644, as dpkg-deb writes them, where CPack takes
#     the modes its own files were created with.
set(_folder OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
if(NOT CPACK_PACKAGE_FILES)
  file(GLOB _staged LIST_DIRECTORIES true "${CPACK_TEMPORARY_DIRECTORY}/*")
  file(CHMOD "${CPACK_TEMPORARY_DIRECTORY}" PERMISSIONS ${_folder})
  file(CHMOD_RECURSE ${_staged} FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
       DIRECTORY_PERMISSIONS ${_folder})
  file(GLOB_RECURSE _programs "${CPACK_TEMPORARY_DIRECTORY}/*/bin/*")
  if(_programs)
    file(CHMOD ${_programs} PERMISSIONS ${_folder})
  endif()
  return()
endif()
find_program(_python NAMES python3 REQUIRED)
foreach(_deb IN LISTS CPACK_PACKAGE_FILES)
  # An ar archive: an 8-byte magic, then per member a 60-byte header (its mode, in octal,
  # 8 bytes at 40) and the member, padded to an even length.
  execute_process(COMMAND "${_python}" -c [=[
import sys
with open(sys.argv[1], "r+b") as deb:
    data = bytearray(deb.read())
    if data[:8] != b"!<arch>\n":
        sys.exit("not an ar archive: " + sys.argv[1])
    at = 8
    while at + 60 <= len(data):
        data[at + 40:at + 48] = b"100644  "
        size = int(data[at + 48:at + 58])
        at += 60 + size + size % 2
    deb.seek(0)
    deb.write(data)
]=] "${_deb}" RESULT_VARIABLE _result)
  if(NOT _result EQUAL 0)
    message(FATAL_ERROR "Could not set the modes of ${_deb}'s members")
  endif()
endforeach()
