# corvexa_unity(TARGET...): the target compiles its sources in batches of
# eight, so the Qt, Asio and standard-library headers and the templates they
# instantiate are parsed and optimized once per batch instead of once per file.
# Only for targets whose files give their file-local helpers (anonymous
# namespace, static) names of their own: two files of one batch that define
# the same name fail to compile, and two overloads of one name in different
# files would silently meet. The page libraries, whose files each name their
# own Page and Lists, stay file by file.
function(corvexa_unity)
  if(CORVEXA_UNITY)
    set_target_properties(${ARGN} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  endif()
endfunction()
