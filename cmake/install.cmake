# Installs Corvane as a desktop program (menu entry, icon, metainfo, manual page, copyright),
# checks the desktop files in the tests, and builds the Debian package with CPack.
include(GNUInstallDirs)

set(CORVANE_APP_ID io.github.corvane.Corvane)

install(TARGETS corvane RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS corvane_sound LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/corvane)
# The window, which the program loads from there (app/main.cpp).
install(TARGETS corvane_window_module LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/corvane)

# The sound samples are built into the program, which puts them in its own folder.

install(FILES packaging/${CORVANE_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES packaging/${CORVANE_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(DIRECTORY assets/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons
    FILES_MATCHING PATTERN "${CORVANE_APP_ID}.svg" PATTERN "${CORVANE_APP_ID}.png")

# Manual pages go compressed, as Debian installs them; gzip -n keeps the output reproducible.
find_program(GZIP_PROGRAM gzip)
set(CORVANE_MAN_PAGES corvane.1)
foreach(page ${CORVANE_MAN_PAGES})
    if(GZIP_PROGRAM)
        add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/man/${page}.gz
            COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/man
            COMMAND ${GZIP_PROGRAM} -9nc ${CMAKE_CURRENT_SOURCE_DIR}/packaging/${page}
                > ${CMAKE_CURRENT_BINARY_DIR}/man/${page}.gz
            DEPENDS packaging/${page} VERBATIM)
        list(APPEND CORVANE_MAN_OUTPUTS ${CMAKE_CURRENT_BINARY_DIR}/man/${page}.gz)
    else()
        list(APPEND CORVANE_MAN_OUTPUTS ${CMAKE_CURRENT_SOURCE_DIR}/packaging/${page})
    endif()
endforeach()
add_custom_target(corvane_man ALL DEPENDS ${CORVANE_MAN_OUTPUTS})
install(FILES ${CORVANE_MAN_OUTPUTS} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# Debian's policy: every package says who holds the copyright and under which license.
install(FILES packaging/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

if(CORVANE_BUILD_TESTS)
    # Missing validators make these tests fail rather than pass unseen; scripts/setup.sh
    # installs them.
    find_program(DESKTOP_FILE_VALIDATE desktop-file-validate)
    find_program(APPSTREAMCLI appstreamcli)
    add_test(NAME desktop_entry_valid
        COMMAND ${DESKTOP_FILE_VALIDATE} ${CMAKE_CURRENT_SOURCE_DIR}/packaging/${CORVANE_APP_ID}.desktop)
    # It reports warnings but exits 0 on them; a warning fails the test here too.
    set_tests_properties(desktop_entry_valid PROPERTIES FAIL_REGULAR_EXPRESSION "error:;warning:")
    # The installed program finds its window's module, and says so when it cannot.
    add_test(NAME installed_layout
        COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/tests/installed_layout.sh ${CMAKE_BINARY_DIR})
    set_tests_properties(installed_layout PROPERTIES TIMEOUT 120)
    add_test(NAME metainfo_valid
        COMMAND ${APPSTREAMCLI} validate --no-net
            ${CMAKE_CURRENT_SOURCE_DIR}/packaging/${CORVANE_APP_ID}.metainfo.xml)
endif()

set(CPACK_PACKAGE_NAME corvane)
set(CPACK_PACKAGE_VENDOR "Corvane developers")
set(CPACK_PACKAGE_CONTACT "Corvane developers <corvane@users.sourceforge.net>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "settings window and launcher for Quake II")
set(CPACK_PACKAGE_DESCRIPTION "Corvane sets up Quake II and starts it: six tabs of renderer, \
sound, mouse, gun view and deathmatch settings, a browser of maps, demos and mod folders, and \
one button that writes the game's q2config.cfg and starts the game.")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
# Library dependencies come from what the program links. The sample player's WAV reader and
# sound output are GStreamer plugins, loaded only at run time, so they are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gstreamer1.0-plugins-good")
# An engine to start: Debian's Yamagi Quake II (contrib) or a package of the original game.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "yamagi-quake2 | quake2, qt6-wayland")
include(CPack)
