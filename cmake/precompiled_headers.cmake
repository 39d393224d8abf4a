# Precompiled headers, chosen by reading the code: every unoptimized C++ target
# of at least three sources precompiles the <system> headers that two or more
# of its sources include (Qt, GoogleTest, Asio and the standard library make up
# much of each file's compile time). New sources and includes are picked up at
# the next configure. Optimized code never uses them: GCC 12 loses the
# system-header status of precompiled libstdc++ code, and its optimizer then
# reports libstdc++'s own -Warray-bounds false positives. Off by default: with
# unity batches (cmake/unity.cmake) each batch parses the headers once anyway,
# and building a target's precompiled header cost more than it saved (about
# 1000 CPU-seconds more in the sanitizer tree, docs/ci.md). Worth turning on
# only with CORVEXA_UNITY=OFF.
option(CORVEXA_PCH "Precompile the system headers that an unoptimized target's sources share" OFF)
set(corvexa_pch_min_sources 3)

# The <...> headers that a file includes, itself or through the project's own
# "..." headers (each file read once per configure).
function(corvexa_system_headers_of file out)
  get_property(known GLOBAL PROPERTY corvexa_pch_${file} SET)
  if(known)
    get_property(headers GLOBAL PROPERTY corvexa_pch_${file})
    set(${out} ${headers} PARENT_SCOPE)
    return()
  endif()
  set_property(GLOBAL PROPERTY corvexa_pch_${file} "")  # stops include cycles
  file(STRINGS ${file} lines REGEX "^#include [<\"]")
  cmake_path(GET file PARENT_PATH here)
  set(headers "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^#include <lib(av|sw)[a-z]*/")
      # FFmpeg's C headers are included inside extern "C" blocks; precompiled
      # outside one, their functions would get C++ names and fail to link.
      continue()
    elseif(line MATCHES "^#include (<[^>]+>)")
      list(APPEND headers ${CMAKE_MATCH_1})
    elseif(line MATCHES "^#include \"([^\"]+)\"")
      foreach(base ${here} ${CMAKE_SOURCE_DIR})
        if(EXISTS ${base}/${CMAKE_MATCH_1})
          cmake_path(ABSOLUTE_PATH CMAKE_MATCH_1 BASE_DIRECTORY ${base} NORMALIZE OUTPUT_VARIABLE local)
          corvexa_system_headers_of(${local} below)
          list(APPEND headers ${below})
          break()
        endif()
      endforeach()
    endif()
  endforeach()
  list(REMOVE_DUPLICATES headers)
  set_property(GLOBAL PROPERTY corvexa_pch_${file} ${headers})
  set(${out} ${headers} PARENT_SCOPE)
endfunction()

# The <...> headers that at least two of the target's existing sources use.
function(corvexa_shared_system_headers target out)
  get_target_property(sources ${target} SOURCES)
  get_target_property(dir ${target} SOURCE_DIR)
  set(seen "")
  set(shared "")
  set(count 0)
  foreach(source IN LISTS sources)
    if(NOT source MATCHES "\\.cpp$" OR source MATCHES "^\\$<")
      continue()
    endif()
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${dir} NORMALIZE)
    if(NOT EXISTS ${source})
      continue()
    endif()
    math(EXPR count "${count} + 1")
    corvexa_system_headers_of(${source} headers)
    foreach(header IN LISTS headers)
      if(header IN_LIST seen)
        list(APPEND shared ${header})
      else()
        list(APPEND seen ${header})
      endif()
    endforeach()
  endforeach()
  if(count LESS corvexa_pch_min_sources)
    set(shared "")
  endif()
  list(REMOVE_DUPLICATES shared)
  set(${out} ${shared} PARENT_SCOPE)
endfunction()

# All the build's targets, from this folder down.
function(corvexa_targets_below dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(children DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(child IN LISTS children)
    corvexa_targets_below(${child} below)
    list(APPEND targets ${below})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# Called once, after every target is defined.
function(corvexa_precompile_headers)
  if(NOT CORVEXA_PCH)
    return()
  endif()
  corvexa_targets_below(${CMAKE_SOURCE_DIR} targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    get_target_property(options ${target} COMPILE_OPTIONS)
    if(NOT CMAKE_BUILD_TYPE STREQUAL "Debug" AND NOT "-O0" IN_LIST options)
      continue()
    endif()
    if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      corvexa_shared_system_headers(${target} headers)
      if(headers)
        target_precompile_headers(${target} PRIVATE ${headers})
      endif()
    endif()
  endforeach()
endfunction()
