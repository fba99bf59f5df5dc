# Unity build: each target compiles its sources in batches, one translation
# unit a batch, so the Qt, GoogleTest and standard headers that nearly every
# source includes are read once a batch instead of once a file. A widget
# source spends four fifths of its compile in those headers; a batch of
# sixteen costs about what two single sources cost.
#
# A batch is one translation unit: what one source declares at file level
# (in an unnamed namespace or static) is seen by the sources after it in the
# batch. Two sources of one target whose file-level helpers share a name
# ("redefinition of ..." in a Unity/unity_N_cxx.cxx) are kept apart below
# (vantiro_unity_apart); a source that includes X11's headers, whose macros
# (None, Bool, Status, ...) break the Qt and GoogleTest headers of the sources
# after it, is compiled on its own without being listed anywhere.
# On by default: it is what lets the whole of CI build on a machine of two
# processors in its time. -DVANTIRO_UNITY=OFF compiles source by source, which
# a developer changing one source of a large target may prefer.
option(VANTIRO_UNITY "Compile each target's sources in batches (unity build)" ON)
set(CMAKE_UNITY_BUILD ${VANTIRO_UNITY})
set(CMAKE_UNITY_BUILD_BATCH_SIZE 16)
if(VANTIRO_UNITY AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # A class of one source whose member or base is a type in another source's
  # unnamed namespace: in a batch the other source is no longer the main file,
  # which is all this warning sees.
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-subobject-linkage>)
endif()

# vantiro_unity_apart(<target> <source>...): these sources of the target are
# compiled each on its own, outside its batches. Paths relative to the folder
# of the CMakeLists.txt that calls it, or absolute.
function(vantiro_unity_apart target)
  set(files)
  foreach(source ${ARGN})
    if(NOT IS_ABSOLUTE "${source}")
      set(source "${CMAKE_CURRENT_SOURCE_DIR}/${source}")
    endif()
    if(NOT EXISTS "${source}")
      message(FATAL_ERROR "vantiro_unity_apart(${target}): no source ${source}")
    endif()
    list(APPEND files "${source}")
  endforeach()
  set_source_files_properties(${files} TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()

# Whether a file includes X11's headers, itself or through the project's own
# headers (included by their path from the top of the tree or beside it).
function(_vantiro_includes_x11 file out)
  get_property(known GLOBAL PROPERTY "_vantiro_x11_${file}" SET)
  if(known)
    get_property(result GLOBAL PROPERTY "_vantiro_x11_${file}")
    set(${out} ${result} PARENT_SCOPE)
    return()
  endif()
  # Marked as unknown-yet first, so that headers including each other end.
  set_property(GLOBAL PROPERTY "_vantiro_x11_${file}" OFF)
  set(result OFF)
  file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  get_filename_component(here "${file}" DIRECTORY)
  foreach(line ${lines})
    if(line MATCHES "<X11/")
      set(result ON)
      break()
    endif()
    if(line MATCHES "\"([^\"]+)\"")
      set(header "${CMAKE_MATCH_1}")
      foreach(candidate "${PROJECT_SOURCE_DIR}/${header}" "${here}/${header}")
        if(EXISTS "${candidate}" AND NOT IS_DIRECTORY "${candidate}")
          _vantiro_includes_x11("${candidate}" nested)
          if(nested)
            set(result ON)
          endif()
          break()
        endif()
      endforeach()
      if(result)
        break()
      endif()
    endif()
  endforeach()
  set_property(GLOBAL PROPERTY "_vantiro_x11_${file}" ${result})
  set(${out} ${result} PARENT_SCOPE)
endfunction()

function(_vantiro_targets_below dir out)
  get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    _vantiro_targets_below("${sub}" below)
    list(APPEND targets ${below})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# Called once every target is defined: keeps the sources that include X11's
# headers out of the batches.
function(vantiro_unity_finish)
  if(NOT VANTIRO_UNITY)
    return()
  endif()
  _vantiro_targets_below("${PROJECT_SOURCE_DIR}" targets)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY" OR type STREQUAL "UTILITY")
      continue()
    endif()
    get_target_property(dir ${target} SOURCE_DIR)
    get_target_property(sources ${target} SOURCES)
    set(apart)
    foreach(source ${sources})
      if(source MATCHES "^\\$<" OR NOT source MATCHES "\\.(cpp|cc|cxx)$")
        continue()
      endif()
      if(NOT IS_ABSOLUTE "${source}")
        set(source "${dir}/${source}")
      endif()
      if(EXISTS "${source}")
        _vantiro_includes_x11("${source}" x11)
        if(x11)
          list(APPEND apart "${source}")
        endif()
      endif()
    endforeach()
    if(apart)
      set_source_files_properties(${apart} TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endfunction()
