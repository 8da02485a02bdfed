# A test program's own copy of a test tree, so that programs which write
# files beside the modules of their tree can run side by side.
#   cmake -DFROM=<tree> -DTO=<copy> -P cmake/MirrorTree.cmake
# Modules and programs (.so, .onxu, executables) are hard links to the
# tree's, which nothing writes; every other file is copied, since a test may
# rewrite it in place. Symbolic links are made again as they are. Files the
# tree no longer has are removed from the copy.
cmake_minimum_required(VERSION 3.20)  # globs do not follow symbolic links
if(NOT FROM OR NOT TO)
  message(FATAL_ERROR "FROM and TO are needed")
endif()
if(NOT IS_DIRECTORY "${FROM}")
  message(FATAL_ERROR "${FROM} is not a folder")
endif()

file(GLOB_RECURSE entries LIST_DIRECTORIES true RELATIVE "${FROM}" "${FROM}/*")
set(kept)
foreach(rel IN LISTS entries)
  set(src "${FROM}/${rel}")
  set(dst "${TO}/${rel}")
  # The tree's lock file belongs to the tree.
  if(rel MATCHES "(^|/)\\.korvane-test-lock$")
    continue()
  endif()
  list(APPEND kept "${rel}")
  if(IS_SYMLINK "${src}")
    file(READ_SYMLINK "${src}" target)
    if(IS_SYMLINK "${dst}")
      file(READ_SYMLINK "${dst}" old)
      if(old STREQUAL target)
        continue()
      endif()
    endif()
    file(REMOVE_RECURSE "${dst}")
    get_filename_component(dir "${dst}" DIRECTORY)
    file(MAKE_DIRECTORY "${dir}")
    file(CREATE_LINK "${target}" "${dst}" SYMBOLIC)
  elseif(IS_DIRECTORY "${src}")
    file(MAKE_DIRECTORY "${dst}")
  else()
    get_filename_component(dir "${dst}" DIRECTORY)
    file(MAKE_DIRECTORY "${dir}")
    set(link OFF)
    if(rel MATCHES "\\.(so|onxu)$")
      set(link ON)
    else()
      file(READ "${src}" magic LIMIT 4 HEX)
      if(magic STREQUAL "7f454c46")  # an ELF program
        set(link ON)
      endif()
    endif()
    if(link)
      # Linked again each time: a new build of the module is a new file.
      file(REMOVE "${dst}")
      file(CREATE_LINK "${src}" "${dst}" RESULT rc)
      if(NOT rc EQUAL 0)
        file(COPY_FILE "${src}" "${dst}")
      endif()
    else()
      file(COPY_FILE "${src}" "${dst}" ONLY_IF_DIFFERENT)
    endif()
  endif()
endforeach()

# What the tree has lost since the last copy (but not the files that tests
# leave, which the tree never had: only modules and programs go).
file(GLOB_RECURSE old LIST_DIRECTORIES false RELATIVE "${TO}" "${TO}/*")
foreach(rel IN LISTS old)
  if(NOT rel IN_LIST kept AND rel MATCHES "\\.(so|onxu)$")
    file(REMOVE "${TO}/${rel}")
  endif()
endforeach()
