cmake_minimum_required(VERSION 3.25)
# Fails unless the image's sections are page-aligned in the file: only then can
# a loader map the carried statistics indexes in place instead of reading the
# whole image into private memory at start.
#   cmake -DOBJDUMP=... -DEXE=... -P file_alignment_check.cmake
execute_process(COMMAND ${OBJDUMP} -p ${EXE} OUTPUT_VARIABLE dump RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} -p ${EXE} failed")
endif()
if(NOT dump MATCHES "FileAlignment[ \t]+([0-9a-fA-F]+)")
    message(FATAL_ERROR "no FileAlignment in the headers of ${EXE}")
endif()
math(EXPR alignment "0x${CMAKE_MATCH_1}")
if(NOT alignment EQUAL 4096)
    message(FATAL_ERROR "${EXE} has a file alignment of ${alignment} bytes, not 4096")
endif()
message(STATUS "file alignment ${alignment} bytes")
