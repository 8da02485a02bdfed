# The OCR engine's folders are layers (ocr/README.md): a folder's sources
# include headers of their own layer or of the layers below it, never of a
# layer above. This script reads every source and header of ocr/ (tests,
# benchmarks and the comparison tools aside: they drive whatever they test)
# and fails on the first pass with every include that reaches upwards.
#
#   cmake -DOCR_DIR=<ocr folder> -DINTERFACE_FILES=<file names> -P LayerCheck.cmake
#
# INTERFACE_FILES names the files of ocr/base/ that make the engine's
# interface, the top layer; the other files of ocr/base/ are its services,
# the bottom layer. A header goes with the source of its stem.

cmake_minimum_required(VERSION 3.25)

if(NOT OCR_DIR OR NOT IS_DIRECTORY "${OCR_DIR}")
  message(FATAL_ERROR "OCR_DIR must name the ocr folder")
endif()

# Layer of each folder, bottom to top. Folders that share a number may
# include each other's headers; the link order among them is in ocr/README.md.
set(layer_base_services 0)
set(layer_base/tools 0)
set(layer_tableocr 0)
set(layer_LineCut 1)
set(layer_GrayText 1)
set(layer_Lineexe 2)
set(layer_Ryouiki 3)
set(layer_Color 4)
set(layer_RecognizeDocument 5)
set(layer_kkcall 6)
foreach(folder KeyWord ExtractWord VerifyDataArea LatticeMatching Meishi celllink)
  set(layer_${folder} 7)
endforeach()
set(layer_logstructure 8)
set(layer_base_interface 9)
# The data builders run the engine's own code at build time.
set(layer_dictbuild 10)

string(REPLACE "," ";" interface_files "${INTERFACE_FILES}")
set(interface_stems)
foreach(f IN LISTS interface_files)
  get_filename_component(stem "${f}" NAME_WE)
  list(APPEND interface_stems "${stem}")
endforeach()

# The layer name of a path relative to ocr/ (empty when the folder has none).
function(ocr_layer_of rel out)
  string(REGEX MATCH "^[^/]+" top "${rel}")
  if(top STREQUAL "base")
    if(rel MATCHES "^base/tools/")
      set(${out} "base/tools" PARENT_SCOPE)
      return()
    endif()
    get_filename_component(stem "${rel}" NAME_WE)
    if(stem IN_LIST interface_stems)
      set(${out} "base_interface" PARENT_SCOPE)
    else()
      set(${out} "base_services" PARENT_SCOPE)
    endif()
    return()
  endif()
  if(DEFINED layer_${top})
    set(${out} "${top}" PARENT_SCOPE)
  else()
    set(${out} "" PARENT_SCOPE)
  endif()
endfunction()

file(GLOB_RECURSE files RELATIVE "${OCR_DIR}" "${OCR_DIR}/*.cpp" "${OCR_DIR}/*.h" "${OCR_DIR}/*.inc")
set(faults)
set(unplaced)
set(checked 0)
foreach(rel IN LISTS files)
  if(rel MATCHES "(^|/)(tests|bench|compare)/")
    continue()
  endif()
  ocr_layer_of("${rel}" from)
  if(from STREQUAL "")
    string(REGEX MATCH "^[^/]+" top "${rel}")
    list(APPEND unplaced "${top}")
    continue()
  endif()
  math(EXPR checked "${checked} + 1")
  file(STRINGS "${OCR_DIR}/${rel}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"ocr/")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"ocr/([^\"]+)\".*" "\\1" target "${line}")
    ocr_layer_of("${target}" to)
    if(to STREQUAL "")
      list(APPEND faults "${rel}: includes ocr/${target}, which lies in no layer")
    elseif(layer_${to} GREATER layer_${from})
      list(APPEND faults "${rel} (${from}, layer ${layer_${from}}) includes ocr/${target} (${to}, layer ${layer_${to}})")
    endif()
  endforeach()
endforeach()

if(unplaced)
  list(REMOVE_DUPLICATES unplaced)
  list(APPEND faults "folders without a layer (add them to ocr/LayerCheck.cmake and ocr/README.md): ${unplaced}")
endif()
if(faults)
  list(LENGTH faults count)
  string(REPLACE ";" "\n  " text "${faults}")
  message(FATAL_ERROR "${count} include(s) against the OCR layers:\n  ${text}")
endif()
message(STATUS "OCR layers: ${checked} files include only their own layer or the layers below")
