# The statistics indexes of the three word lists, made at build time by
# make_statistics_index, a native program built from the engine's own code.
#
# A native build builds it as one of its targets. A cross build (Windows)
# cannot run what it builds: it takes the native program named by
# KLV_STATISTICS_INDEX_TOOL (./test passes the one of build/native), or else
# builds one of its own with the host's compiler in <build>/host-tools.
set(KLV_STATISTICS_INDEX_TOOL "" CACHE FILEPATH
    "make_statistics_index built natively, for a cross build; empty: build one in the build tree")
set(KLV_WORD_LISTS en ru uk)

# klv_statistics_indexes(<var>): the rules that make <list>.stats for every
# list in the current binary directory; <var> names the files. A target that
# lists them among its sources runs the rules.
function(klv_statistics_indexes var)
    if(NOT CMAKE_CROSSCOMPILING)
        set(tool $<TARGET_FILE:make_statistics_index>)
        set(toolDepends make_statistics_index)
    elseif(KLV_STATISTICS_INDEX_TOOL AND EXISTS "${KLV_STATISTICS_INDEX_TOOL}")
        set(tool ${KLV_STATISTICS_INDEX_TOOL})
        set(toolDepends ${KLV_STATISTICS_INDEX_TOOL})
    else()
        set(hostDir ${PROJECT_BINARY_DIR}/host-tools)
        set(tool ${hostDir}/tools/make_statistics_index)
        if(NOT TARGET klv_host_tools)
            include(ExternalProject)
            # The engine's sources change under it: the host build runs every
            # time and does nothing when the program is up to date.
            ExternalProject_Add(klv_host_tools
                SOURCE_DIR ${PROJECT_SOURCE_DIR}
                BINARY_DIR ${hostDir}
                CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release -DKLV_WERROR=${KLV_WERROR}
                    -DKLV_BUILD_TESTS=OFF -DKLV_BUILD_BENCH=OFF -DKLV_BUILD_FUZZ=OFF
                BUILD_COMMAND ${CMAKE_COMMAND} --build ${hostDir} --target make_statistics_index
                BUILD_ALWAYS ON
                BUILD_BYPRODUCTS ${tool}
                INSTALL_COMMAND "")
        endif()
        set(toolDepends klv_host_tools ${tool})
    endif()
    set(files)
    foreach(list ${KLV_WORD_LISTS})
        set(file ${CMAKE_CURRENT_BINARY_DIR}/${list}.stats)
        add_custom_command(OUTPUT ${file}
            COMMAND ${tool} ${list}.txt.gz ${file}
            DEPENDS ${toolDepends} ${KLV_DATA_DIR}/${list}.txt.gz
            COMMENT "Building the statistics index of ${list}.txt.gz"
            VERBATIM)
        list(APPEND files ${file})
    endforeach()
    set(${var} ${files} PARENT_SCOPE)
endfunction()
