# What the build makes for the program to carry, by native programs built from
# the engine's own code: the statistics indexes of the three word lists
# (make_statistics_index) and the spelling sets of the three languages
# (make_spelling_set, from Debian's Hunspell dictionaries and libhunspell).
#
# A native build builds the programs as targets of its own. A cross build
# (Windows) cannot run what it builds: it takes the native programs named by
# KLV_STATISTICS_INDEX_TOOL and KLV_SPELLING_SET_TOOL (./test passes those of
# build/native), or else builds its own with the host's compiler in
# <build>/host-tools. The spelling sets take longest to make (about half a
# minute): any build given KLV_SPELLING_SETS_DIR, a directory where a native
# build made them (./test passes build/native's to the Windows and the
# sanitizer builds), copies those instead.
set(KLV_STATISTICS_INDEX_TOOL "" CACHE FILEPATH
    "make_statistics_index built natively, for a cross build; empty: build one in the build tree")
set(KLV_SPELLING_SETS_DIR "" CACHE PATH
    "where a native build made en.spell, ru.spell and uk.spell; empty: make them in this build")
set(KLV_HUNSPELL_DIR /usr/share/hunspell CACHE PATH "Where the Hunspell dictionaries (Debian hunspell-*) are")
set(KLV_WORD_LISTS en ru uk)
set(KLV_SPELLING_LANGUAGES en ru uk)
set(KLV_HUNSPELL_en en_US)
set(KLV_HUNSPELL_ru ru_RU)
set(KLV_HUNSPELL_uk uk_UA)

# The host build of both programs, for a cross build given none.
function(klv_host_tools hostDir)
    if(TARGET klv_host_tools)
        return()
    endif()
    include(ExternalProject)
    # The engine's sources change under it: the host build runs every time
    # and does nothing when the programs are up to date.
    ExternalProject_Add(klv_host_tools
        SOURCE_DIR ${PROJECT_SOURCE_DIR}
        BINARY_DIR ${hostDir}
        CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release -DKLV_WERROR=${KLV_WERROR}
            -DKLV_BUILD_TESTS=OFF -DKLV_BUILD_BENCH=OFF -DKLV_BUILD_FUZZ=OFF
            -DKLV_HUNSPELL_DIR=${KLV_HUNSPELL_DIR}
        BUILD_COMMAND ${CMAKE_COMMAND} --build ${hostDir} --target make_statistics_index make_spelling_set
        BUILD_ALWAYS ON
        BUILD_BYPRODUCTS ${hostDir}/tools/make_statistics_index ${hostDir}/tools/make_spelling_set
        INSTALL_COMMAND "")
endfunction()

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
        klv_host_tools(${hostDir})
        set(tool ${hostDir}/tools/make_statistics_index)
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

# klv_spelling_sets(<var>): the rules that make <language>.spell for every
# language in the current binary directory; <var> names the files.
function(klv_spelling_sets var)
    set(files)
    if(KLV_SPELLING_SETS_DIR)
        foreach(language ${KLV_SPELLING_LANGUAGES})
            set(file ${CMAKE_CURRENT_BINARY_DIR}/${language}.spell)
            add_custom_command(OUTPUT ${file}
                COMMAND ${CMAKE_COMMAND} -E copy ${KLV_SPELLING_SETS_DIR}/${language}.spell ${file}
                DEPENDS ${KLV_SPELLING_SETS_DIR}/${language}.spell
                COMMENT "Copying the spelling set of ${language}"
                VERBATIM)
            list(APPEND files ${file})
        endforeach()
        set(${var} ${files} PARENT_SCOPE)
        return()
    endif()
    if(NOT CMAKE_CROSSCOMPILING)
        set(tool $<TARGET_FILE:make_spelling_set>)
        set(toolDepends make_spelling_set)
    else()
        set(hostDir ${PROJECT_BINARY_DIR}/host-tools)
        klv_host_tools(${hostDir})
        set(tool ${hostDir}/tools/make_spelling_set)
        set(toolDepends klv_host_tools ${tool})
    endif()
    foreach(language ${KLV_SPELLING_LANGUAGES})
        set(file ${CMAKE_CURRENT_BINARY_DIR}/${language}.spell)
        set(dictionary ${KLV_HUNSPELL_DIR}/${KLV_HUNSPELL_${language}})
        add_custom_command(OUTPUT ${file}
            COMMAND ${tool} ${language} ${dictionary}.aff ${dictionary}.dic ${file}
            DEPENDS ${toolDepends} ${KLV_DATA_DIR}/${language}.txt.gz ${dictionary}.aff ${dictionary}.dic
            COMMENT "Building the spelling set of ${language}"
            VERBATIM)
        list(APPEND files ${file})
    endforeach()
    set(${var} ${files} PARENT_SCOPE)
endfunction()
