# moc reads every header that a class header includes and that it finds on
# the include path. Given Qt's and the compiler's include folders, as AUTOMOC
# passes them, that is most of Qt and the standard library for each header
# (about two CPU-seconds a header), for the same output: moc knows Qt's macros
# itself. So AUTOMOC runs moc through a wrapper that passes only the project's
# own folders.
function(corvexa_moc_reads_project_headers_only)
  if(NOT TARGET Qt6::moc)
    return()
  endif()
  get_target_property(moc Qt6::moc IMPORTED_LOCATION)
  set(wrapper ${CMAKE_BINARY_DIR}/moc_project_only)
  configure_file(${CMAKE_SOURCE_DIR}/cmake/moc_project_only.sh.in ${wrapper} @ONLY
                 FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                  WORLD_READ WORLD_EXECUTE)
  corvexa_targets_below(${CMAKE_SOURCE_DIR} targets)
  foreach(target IN LISTS targets)
    get_target_property(automoc ${target} AUTOMOC)
    if(automoc)
      set_target_properties(${target} PROPERTIES AUTOMOC_EXECUTABLE ${wrapper})
    endif()
  endforeach()
endfunction()
