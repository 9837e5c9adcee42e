# Run when installing (install(CODE) in CMakeLists.txt sets PELD_ENTRY_TEMPLATE,
# PELD_ENTRY_FOLDER, PELD_ENTRY_NAME, PELD_BINDIR and PELD_DATADIR): the desktop entry, its
# Exec= naming the executable as installed under this prefix. A path holding a character
# an Exec= line reserves (a space, a quote, $...) is put in double quotes with those
# characters escaped, and the value escaped as every string of the entry is.
set(_path "${CMAKE_INSTALL_PREFIX}/${PELD_BINDIR}/peld")
if(_path MATCHES "[\n\r]")
  message(FATAL_ERROR "A desktop entry cannot start a program whose path holds a line break: ${_path}")
endif()
set(PELD_EXEC "${_path}")
if(PELD_EXEC MATCHES "[ \t\"'\\\\><~|&;$*?#()`]")
  foreach(_special "\\" "\"" "`" "$")
    string(REPLACE "${_special}" "\\${_special}" PELD_EXEC "${PELD_EXEC}")
  endforeach()
  set(PELD_EXEC "\"${PELD_EXEC}\"")
endif()
# A "%" would begin a field code; a backslash is the string escape.
string(REPLACE "%" "%%" PELD_EXEC "${PELD_EXEC}")
string(REPLACE "\\" "\\\\" PELD_EXEC "${PELD_EXEC}")

# One entry per destination, so that two installs at once (a package beside a staging
# folder) do not write the same file.
string(MD5 _destination "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(_entry "${PELD_ENTRY_FOLDER}/${_destination}/${PELD_ENTRY_NAME}")
configure_file("${PELD_ENTRY_TEMPLATE}" "${_entry}" @ONLY)
file(INSTALL "${_entry}" DESTINATION "${CMAKE_INSTALL_PREFIX}/${PELD_DATADIR}/applications"
     FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
