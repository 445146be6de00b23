# The Linux package: klavorant-fcitx5_VERSION_amd64.deb with the addon of
# src/fcitx5 (install component fcitx5) and SHA256SUMS beside it, made by the
# target package_deb into build/native/package/. The same sources give the
# same bytes (tools/make_package.py): fixed times, owners and modes.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
find_program(KLV_DPKG_DEB dpkg-deb REQUIRED)
set(KLV_DEB_FILE ${PROJECT_BINARY_DIR}/package/klavorant-fcitx5_${PROJECT_VERSION}_amd64.deb)
set(KLV_DEB_STAGE ${PROJECT_BINARY_DIR}/deb-stage)
configure_file(${CMAKE_CURRENT_LIST_DIR}/deb_control.in ${PROJECT_BINARY_DIR}/deb_control @ONLY)

# A prefix install keeps the addon in lib/fcitx5; Debian's Fcitx5 loads
# addons from its own library directory only, so the package has it there.
add_custom_target(package_deb
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${KLV_DEB_STAGE}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/package
    COMMAND ${CMAKE_COMMAND} --install ${PROJECT_BINARY_DIR} --component fcitx5 --prefix ${KLV_DEB_STAGE}/usr
    COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/tools/make_package.py deb ${KLV_DEB_FILE} ${KLV_DEB_STAGE}
        ${PROJECT_BINARY_DIR}/deb_control ${PROJECT_SOURCE_DIR} --move usr/lib/fcitx5=${KLV_FCITX5_LIBDIR}/fcitx5
    DEPENDS klavorant
    COMMENT "klavorant-fcitx5_${PROJECT_VERSION}_amd64.deb"
    VERBATIM)
