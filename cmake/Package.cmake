# The package a user downloads: Klavorant-VERSION-win64.zip with the
# executable, a user's README and the notice of the word lists and the
# spelling dictionaries, and SHA256SUMS beside it. Built with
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

# Packed by a script of ours rather than CPack, which takes every file's time
# and owner from the disk: the same sources give the same zip
# (tools/make_package.py), and SHA256SUMS beside it. The entries' time is the
# commit's, which no file dependency sees change: the script runs at every
# build and packs again only when the files or that time have changed.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_custom_target(package_zip ALL
    COMMAND ${CMAKE_COMMAND} -E make_directory ${KLV_PACKAGE_DIR}
    COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/tools/make_package.py zip ${KLV_PACKAGE_ZIP}
        ${KLV_PACKAGE_NAME} ${PROJECT_SOURCE_DIR} $<TARGET_FILE:Klavorant> ${CMAKE_BINARY_DIR}/packaging/README.txt
        ${CMAKE_BINARY_DIR}/packaging/NOTICE.txt
    BYPRODUCTS ${KLV_PACKAGE_ZIP} ${KLV_PACKAGE_DIR}/SHA256SUMS
    DEPENDS Klavorant ${CMAKE_BINARY_DIR}/packaging/README.txt ${CMAKE_BINARY_DIR}/packaging/NOTICE.txt
    COMMENT "Packing ${KLV_PACKAGE_NAME}.zip"
    VERBATIM)
