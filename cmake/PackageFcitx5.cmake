# The Linux package: klavorant-fcitx5_VERSION_amd64.deb with the addon of
# src/fcitx5 (install component fcitx5), made by the target package_deb into
# build/native/package/.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME klavorant-fcitx5)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Brennwick")
set(CPACK_PACKAGE_CONTACT "Klavorant <klavorant@brennwick.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "fixes words typed in the wrong keyboard layout (Fcitx5 addon)")
set(CPACK_PACKAGE_DESCRIPTION
    "Klavorant watches typing in every text field that uses Fcitx5 and repairs a word typed in the wrong keyboard layout (English keys while Russian or Ukrainian was active, or the reverse) or misspelt, the moment the word ends. A double Shift fixes the word being typed or undoes the last fix; Ctrl+Alt+A turns automatic switching on and off.")
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/package)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_COMPONENTS_ALL fcitx5)
set(CPACK_DEB_COMPONENT_INSTALL OFF)
set(CPACK_MONOLITHIC_INSTALL OFF)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Debian 12's Fcitx5 and the libraries the addon links.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fcitx5 (>= 5.0.21), libfcitx5core7 (>= 5.0.21), libc6, libstdc++6, zlib1g")
# A prefix install keeps the addon in lib/fcitx5; Debian's Fcitx5 loads
# addons from its own library directory only, so the package has it there.
set(KLV_DEB_LIBDIR ${KLV_FCITX5_LIBDIR})
configure_file(${CMAKE_CURRENT_LIST_DIR}/deb_addon_dir.cmake.in ${PROJECT_BINARY_DIR}/deb_addon_dir.cmake @ONLY)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_BINARY_DIR}/deb_addon_dir.cmake)
include(CPack)

add_custom_target(package_deb
    COMMAND ${CMAKE_CPACK_COMMAND} --config ${PROJECT_BINARY_DIR}/CPackConfig.cmake
    WORKING_DIRECTORY ${PROJECT_BINARY_DIR}
    DEPENDS klavorant
    COMMENT "klavorant-fcitx5_${PROJECT_VERSION}_amd64.deb")
