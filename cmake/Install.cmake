# Installation and Debian packages.
#
# Layout below the prefix (any prefix: the programs find their modules and data relative to their own
# file, see host/base/Root.h):
#   bin/                       the programs
#   lib/orb/                   host_base, the modules, the resource libraries, the first-start step
#   lib/orb/driver/            the stand-in driver's resource module and configuration file (data)
#   lib/i386-linux-gnu/orb/    the 32-bit driver pieces (dsplmod, the driver stand-ins), i386 tree only
#   share/orb/                 the installation data the first start lays into a user's root
#   share/man/man1, share/applications, share/icons/hicolor, share/doc/orb
#
# The native tree installs component "orb", the i386 tree component "orb-driver"; `cpack -G DEB` in each
# tree makes that tree's package.
include(GNUInstallDirs)

# The package's version is the suite's product version (orbmon's version information).
file(STRINGS ${CMAKE_SOURCE_DIR}/resources/orbmon/orbmon.rc orb_version_line REGEX "VALUE \"ProductVersion\"")
string(REGEX MATCH "\"ProductVersion\", \"([^\"]+)\"" orb_version_match "${orb_version_line}")
set(ORB_VERSION ${CMAKE_MATCH_1})
set(ORB_PACKAGING_DIR ${CMAKE_SOURCE_DIR}/packaging)

# orb_install_program(TARGET...): into bin/, finding host_base in lib/orb.
function(orb_install_program)
    foreach(target IN LISTS ARGN)
        set_target_properties(${target} PROPERTIES INSTALL_RPATH "$ORIGIN/../lib/orb")
        install(TARGETS ${target} RUNTIME DESTINATION bin COMPONENT orb)
    endforeach()
endfunction()

# orb_install_module(DESTINATION dir RPATH rpath COMPONENT c TARGETS target...): modules and helper
# programs beside host_base.
function(orb_install_module)
    cmake_parse_arguments(M "" "DESTINATION;RPATH;COMPONENT" "TARGETS" ${ARGN})
    foreach(target IN LISTS M_TARGETS)
        set_target_properties(${target} PROPERTIES INSTALL_RPATH "${M_RPATH}")
        install(TARGETS ${target} RUNTIME DESTINATION ${M_DESTINATION} COMPONENT ${M_COMPONENT}
                LIBRARY DESTINATION ${M_DESTINATION} COMPONENT ${M_COMPONENT})
    endforeach()
endfunction()

# orb_install_resource_file(DESTINATION dir [COMPONENT c] TARGETS target...): resource-only libraries
# (their ORB_FILE), in component "orb" unless told.
function(orb_install_resource_file)
    cmake_parse_arguments(R "" "DESTINATION;COMPONENT" "TARGETS" ${ARGN})
    if(NOT R_COMPONENT)
        set(R_COMPONENT orb)
    endif()
    foreach(target IN LISTS R_TARGETS)
        get_target_property(file ${target} ORB_FILE)
        install(FILES ${file} DESTINATION ${R_DESTINATION} COMPONENT ${R_COMPONENT})
    endforeach()
endfunction()

set(CPACK_PACKAGE_NAME orb)
set(CPACK_PACKAGE_VERSION ${ORB_VERSION})
set(CPACK_PACKAGE_CONTACT "orb developers <orb@example.org>")
set(CPACK_PACKAGE_VENDOR "orb")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://orb.invalid/")
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
# The packages' own libraries (host_base) are private: dpkg-shlibdeps finds them in the staging tree.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR}/host/base)

if(ORB_I386)
    set(driver_lib lib/i386-linux-gnu/orb)
    install(TARGETS host_base LIBRARY DESTINATION ${driver_lib} COMPONENT orb-driver)
    orb_install_module(DESTINATION ${driver_lib}/driver RPATH "$ORIGIN/.." COMPONENT orb-driver
                       TARGETS dsplmod driver_RecordingDrawingModule driver_NullDrawingModule
                               driver_RecordingOutputModule driver_NullOutputModule driver_NO1414
                               driver_NOOUT100 driver_NOOUT101)
    orb_install_module(DESTINATION ${driver_lib} RPATH "$ORIGIN" COMPONENT orb-driver TARGETS dsplhost)
    # The driver's folder keeps its resource module and configuration files beside the modules.
    orb_install_resource_file(DESTINATION ${driver_lib}/driver COMPONENT orb-driver TARGETS driver_resources)
    install(FILES ${CMAKE_SOURCE_DIR}/outside/driver/NULLDRAW.INI ${CMAKE_SOURCE_DIR}/outside/driver/ORBDRV.INI
            DESTINATION ${driver_lib}/driver COMPONENT orb-driver)
    install(FILES ${ORB_PACKAGING_DIR}/copyright DESTINATION share/doc/orb-driver COMPONENT orb-driver)
    install(FILES ${CMAKE_BINARY_DIR}/packaging/changelog.gz DESTINATION share/doc/orb-driver
            COMPONENT orb-driver)
    install(FILES ${ORB_PACKAGING_DIR}/lintian/orb-driver DESTINATION share/lintian/overrides
            COMPONENT orb-driver)
    set(CPACK_COMPONENTS_ALL orb-driver)
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE i386)
    set(CPACK_DEBIAN_ORB-DRIVER_PACKAGE_NAME orb-driver)
    set(CPACK_DEBIAN_ORB-DRIVER_DESCRIPTION
        "page printer support suite - 32-bit driver pieces\nThe rendering module (dsplmod) of the printer driver and the driver stand-ins\nthat load it, built for i386.")
else()
    orb_install_program(orbmon sheetprt orbstat orbsim orbspool orbreg orbui orbrc emfgen orbwatch)
    install(TARGETS host_base LIBRARY DESTINATION lib/orb COMPONENT orb)
    orb_install_module(DESTINATION lib/orb RPATH "$ORIGIN" COMPONENT orb
                       TARGETS twapi orb_relay orb_helper orb_twapi_setup)
    orb_install_resource_file(DESTINATION lib/orb
                              TARGETS orb_resources_en orb_resources_jp orb_preferences_help
                                      demo_driver_settings demo_driver_rendering)
    orb_install_resource_file(DESTINATION lib/orb/driver TARGETS driver_resources)
    install(FILES ${CMAKE_SOURCE_DIR}/outside/driver/ORBDRV.INI DESTINATION lib/orb/driver COMPONENT orb)
    install(PROGRAMS ${ORB_PACKAGING_DIR}/orb-first-start ${ORB_PACKAGING_DIR}/orb-open DESTINATION lib/orb
            COMPONENT orb)
    install(FILES ${CMAKE_SOURCE_DIR}/resources/demo/demo.reg ${CMAKE_SOURCE_DIR}/resources/demo/NV5000.INI
                  ${CMAKE_SOURCE_DIR}/resources/demo/orbsim-demo.txt
            DESTINATION share/orb COMPONENT orb)

    # Manuals, compressed as Debian keeps them.
    file(GLOB orb_manuals CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/man/*.1)
    set(compressed "")
    foreach(page IN LISTS orb_manuals)
        get_filename_component(name ${page} NAME)
        set(out ${CMAKE_BINARY_DIR}/man/${name}.gz)
        add_custom_command(OUTPUT ${out}
                           COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
                           COMMAND gzip -9 -n -c ${page} > ${out}
                           DEPENDS ${page} VERBATIM)
        list(APPEND compressed ${out})
    endforeach()
    add_custom_target(orb_manuals ALL DEPENDS ${compressed})
    install(FILES ${compressed} DESTINATION share/man/man1 COMPONENT orb)

    # Desktop files, naming the launcher by the prefix the installation is made for (cpack installs for
    # its own prefix, so the path is written at install time) and icons.
    foreach(entry IN ITEMS orb-monitor orb-preferences)
        install(CODE "set(ORB_LIBEXEC \"\${CMAKE_INSTALL_PREFIX}/lib/orb\")
configure_file(\"${ORB_PACKAGING_DIR}/desktop/${entry}.desktop.in\"
               \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/share/applications/${entry}.desktop\" @ONLY)"
                COMPONENT orb)
    endforeach()
    foreach(size IN ITEMS 16 32 48 64 128 256)
        foreach(icon IN ITEMS orb-monitor orb-preferences)
            install(FILES ${ORB_PACKAGING_DIR}/icons/${size}/${icon}.png
                    DESTINATION share/icons/hicolor/${size}x${size}/apps COMPONENT orb)
        endforeach()
    endforeach()

    # Machine-wide state: /run/orb made at boot (tmpfiles.d); /var/lib/orb by the maintainer scripts.
    install(FILES ${ORB_PACKAGING_DIR}/tmpfiles/orb.conf DESTINATION lib/tmpfiles.d COMPONENT orb)
    install(FILES ${ORB_PACKAGING_DIR}/copyright DESTINATION share/doc/orb COMPONENT orb)
    install(FILES ${CMAKE_BINARY_DIR}/packaging/changelog.gz DESTINATION share/doc/orb COMPONENT orb)

    set(CPACK_COMPONENTS_ALL orb)
    set(CPACK_DEBIAN_ORB_PACKAGE_NAME orb)
    set(CPACK_DEBIAN_ORB_PACKAGE_CONTROL_EXTRA ${ORB_PACKAGING_DIR}/postinst ${ORB_PACKAGING_DIR}/postrm)
    set(CPACK_DEBIAN_ORB_PACKAGE_CONTROL_STRICT_PERMISSION ON)
    set(CPACK_DEBIAN_ORB_PACKAGE_SUGGESTS "orb-driver")
    set(CPACK_DEBIAN_ORB_DESCRIPTION
        "page printer support suite\nThe status monitor (orbmon), the status sheet printer (sheetprt), the\ncommunication library, a simulated printer (orbsim) and the command-line\ntools of the suite.")
endif()

# Tests of what is installed: the manual pages and desktop files (sources), and the package built from
# each tree, unpacked into a scratch root and run from there (not in the sanitizer trees).
if(ORB_TESTS AND ORB_I386 AND NOT ORB_SANITIZE)
    add_test(NAME Packaging.InstalledDriverPackageRenders
             COMMAND ${ORB_PACKAGING_DIR}/tests/installed-driver-package ${CMAKE_BINARY_DIR})
    set_tests_properties(Packaging.InstalledDriverPackageRenders PROPERTIES SKIP_RETURN_CODE 77)
elseif(ORB_TESTS AND NOT ORB_SANITIZE)
    add_test(NAME Packaging.ManualsLintClean COMMAND ${ORB_PACKAGING_DIR}/tests/manuals ${CMAKE_SOURCE_DIR})
    add_test(NAME Packaging.DesktopFilesValidate COMMAND ${ORB_PACKAGING_DIR}/tests/desktop-files ${CMAKE_SOURCE_DIR})
    add_test(NAME Packaging.InstalledPackageRuns COMMAND ${ORB_PACKAGING_DIR}/tests/installed-package ${CMAKE_BINARY_DIR})
    set_tests_properties(Packaging.ManualsLintClean Packaging.DesktopFilesValidate Packaging.InstalledPackageRuns
                         PROPERTIES SKIP_RETURN_CODE 77)
endif()

# The Debian changelog, compressed reproducibly.
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/packaging)
execute_process(COMMAND gzip -9 -n -c ${ORB_PACKAGING_DIR}/changelog
                OUTPUT_FILE ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ORB_PACKAGING_DIR}/changelog)

include(CPack)
