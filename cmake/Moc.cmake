# moc for the layers, each file read alone.
#
# AUTOMOC runs moc with every include folder of the target, so that moc reads the headers
# of Qt and the standard library behind each class it is given: about a second of a
# build's time per header, and moc's output is never taken from the compiler cache. Read
# alone, a header gives moc what it needs (its Qt macros are moc's own), in a hundredth of
# that. A class declaration must therefore not depend on a macro from another header (an
# #if around a slot or a property); moc's predefined macros of the compiler (__linux__ and
# the like) are given to it.
#
# Every header of `target` (or beside one of its sources) with Q_OBJECT, Q_GADGET or
# Q_NAMESPACE gets moc_<path>.cpp, a source that includes "<stem>.moc" gets that file, and
# one mocs.cpp includes the former, so they compile as one unit as AUTOMOC's do.

# The compiler's predefined macros, written only when they change, so that configuring
# again runs no moc.
set(_peld_moc_predefs "${PROJECT_BINARY_DIR}/generated/moc_predefs.h")
execute_process(COMMAND "${CMAKE_CXX_COMPILER}" -dM -E -x c++ /dev/null
                OUTPUT_VARIABLE _peld_predefs RESULT_VARIABLE _peld_predefs_result)
if(NOT _peld_predefs_result EQUAL 0)
  message(FATAL_ERROR "Could not list the compiler's predefined macros for moc")
endif()
set(_peld_predefs_old "")
if(EXISTS "${_peld_moc_predefs}")
  file(READ "${_peld_moc_predefs}" _peld_predefs_old)
endif()
if(NOT _peld_predefs_old STREQUAL _peld_predefs)
  file(WRITE "${_peld_moc_predefs}" "${_peld_predefs}")
endif()

function(peld_moc_alone target)
  get_target_property(sources ${target} SOURCES)
  set(folder "${CMAKE_CURRENT_BINARY_DIR}/${target}_moc")
  set(predefs "${_peld_moc_predefs}")
  # The header beside each source counts too, as it does for AUTOMOC.
  set(candidates ${sources})
  foreach(source IN LISTS sources)
    if(source MATCHES "\\.cpp$")
      get_filename_component(path "${source}" ABSOLUTE)
      string(REGEX REPLACE "\\.cpp$" ".h" header "${path}")
      if(EXISTS "${header}")
        list(APPEND candidates "${header}")
      endif()
    endif()
  endforeach()
  list(REMOVE_DUPLICATES candidates)
  set(outputs "")
  set(includes "")
  foreach(source IN LISTS candidates)
    if(NOT source MATCHES "\\.(h|cpp)$")
      continue()
    endif()
    get_filename_component(path "${source}" ABSOLUTE)
    file(RELATIVE_PATH rel "${CMAKE_CURRENT_SOURCE_DIR}" "${path}")
    get_filename_component(stem "${path}" NAME_WE)
    if(source MATCHES "\\.h$")
      file(STRINGS "${path}" marks REGEX "^[ \t]*(Q_OBJECT|Q_GADGET|Q_NAMESPACE)([ \t]|$)")
      if(NOT marks)
        continue()
      endif()
      string(REGEX REPLACE "\\.h$" "" name "${rel}")
      string(REPLACE "/" "_" name "${name}")
      set(output "${folder}/moc_${name}.cpp")
      # The header by its name under src/, as the sources include it.
      set(include_option "-f${rel}")
      string(APPEND includes "#include \"moc_${name}.cpp\"\n")
    else()
      file(STRINGS "${path}" moc_includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"${stem}\\.moc\"")
      if(NOT moc_includes)
        continue()
      endif()
      set(output "${folder}/${stem}.moc")
      set(include_option "-i")
    endif()
    add_custom_command(OUTPUT "${output}"
      COMMAND Qt6::moc --include "${predefs}" ${include_option} "${path}" -o "${output}"
      DEPENDS "${path}" "${predefs}" Qt6::moc
      COMMENT "moc ${rel}"
      VERBATIM)
    set_source_files_properties("${source}" PROPERTIES SKIP_AUTOMOC ON)
    if(source MATCHES "\\.cpp$")
      set_property(SOURCE "${source}" APPEND PROPERTY OBJECT_DEPENDS "${output}")
    endif()
    list(APPEND outputs "${output}")
  endforeach()
  set(mocs "${folder}/mocs.cpp")
  file(CONFIGURE OUTPUT "${mocs}" CONTENT "// moc's output for ${target}\n${includes}")
  set_property(SOURCE "${mocs}" APPEND PROPERTY OBJECT_DEPENDS ${outputs})
  target_sources(${target} PRIVATE "${mocs}" ${outputs})
  set_source_files_properties(${outputs} PROPERTIES HEADER_FILE_ONLY ON SKIP_AUTOMOC ON)
  set_source_files_properties("${mocs}" PROPERTIES SKIP_AUTOMOC ON)
  target_include_directories(${target} PRIVATE "${folder}")
  # AUTOMOC stays on with nothing left to read: its step comes after everything the target
  # depends on (the precompiled header among them) and before any of its objects, the
  # resources' too.
endfunction()
