# The package a user downloads: Klavorant-VERSION-win64.zip with the
# executable, a user's README and the notice of the word lists and the
# spelling dictionaries. Built with
# everything else (target package_zip) into build/windows/package/. The
# version is the project's, the same one the version resource shows.
set(KLV_PACKAGE_NAME Klavorant-${PROJECT_VERSION}-win64)
set(KLV_PACKAGE_DIR ${CMAKE_BINARY_DIR}/package)
set(KLV_PACKAGE_ZIP ${KLV_PACKAGE_DIR}/${KLV_PACKAGE_NAME}.zip)

# Windows users read these with Notepad: CR LF line ends, also in the texts
# taken in from data/NOTICE.md and data/SPELLING_NOTICE.md.
set(packaging ${PROJECT_SOURCE_DIR}/packaging)
file(READ ${KLV_DATA_DIR}/NOTICE.md KLV_WORD_LIST_NOTICE)
file(READ ${KLV_DATA_DIR}/SPELLING_NOTICE.md KLV_SPELLING_NOTICE)
foreach(name README.txt NOTICE.txt)
    file(READ ${packaging}/${name}.in template)
    string(CONFIGURE "${template}" text @ONLY)
    string(REPLACE "\r\n" "\n" text "${text}")
    file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/packaging/${name} CONTENT "${text}" @ONLY NEWLINE_STYLE CRLF)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${packaging}/${name}.in)
endforeach()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${KLV_DATA_DIR}/NOTICE.md
    ${KLV_DATA_DIR}/SPELLING_NOTICE.md)

# Only this component goes into the package: nothing else the build
# installs (test frameworks built from source, say) can slip in.
install(TARGETS Klavorant RUNTIME DESTINATION . COMPONENT klavorant)
install(FILES ${CMAKE_BINARY_DIR}/packaging/README.txt ${CMAKE_BINARY_DIR}/packaging/NOTICE.txt
    DESTINATION . COMPONENT klavorant)

# CPack installs before it packs, and an install builds "all" first by
# default: that would be the package target again, without end. The zip
# depends on the executable by itself.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY TRUE)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME Klavorant)
set(CPACK_PACKAGE_VENDOR Brennwick)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME ${KLV_PACKAGE_NAME})
set(CPACK_PACKAGE_DIRECTORY ${KLV_PACKAGE_DIR})
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};${PROJECT_NAME};klavorant;/")
# Unpacked, the files land in a folder of the package's name.
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
include(CPack)

add_custom_command(OUTPUT ${KLV_PACKAGE_ZIP}
    COMMAND ${CMAKE_CPACK_COMMAND} --config ${CMAKE_BINARY_DIR}/CPackConfig.cmake
    DEPENDS Klavorant ${CMAKE_BINARY_DIR}/packaging/README.txt ${CMAKE_BINARY_DIR}/packaging/NOTICE.txt
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
    COMMENT "Packing ${KLV_PACKAGE_NAME}.zip")
add_custom_target(package_zip ALL DEPENDS ${KLV_PACKAGE_ZIP})
