# The release kits, made by CPack from this build:
#   Windows: cd build/win32 && cpack -G ZIP   -> dio-test-<version>-win32.zip
#   Linux:   cd build/release && cpack -G DEB -> dio-test_<version>_<arch>.deb
# Every install rule names its component: `programs` (the programs, the
# README and the licence, and on Linux the simulated board they run on) or
# `kit` (the layer's headers, static library, import library and packages).
# A plain `cmake --install` installs both; cmake/cpack_generators.cmake picks
# what each kit holds.

# The documents. Windows gets the bench user's guide for Windows and the
# licence as .txt files with CRLF line ends, for Notepad and a double-click,
# and the bench user's guides that README.txt points to, in guides/, the
# same way; @ONLY leaves every other character as it is
# (tests/package/zip_test.sh compares them).
if(WIN32)
    configure_file(docs/windows/README.txt "${PROJECT_BINARY_DIR}/docs/README.txt" @ONLY
        NEWLINE_STYLE CRLF)
    configure_file(LICENSE "${PROJECT_BINARY_DIR}/docs/LICENSE.txt" @ONLY NEWLINE_STYLE CRLF)
    install(FILES "${PROJECT_BINARY_DIR}/docs/README.txt" "${PROJECT_BINARY_DIR}/docs/LICENSE.txt"
        DESTINATION . COMPONENT programs)
    set(guides)
    foreach(guide IN ITEMS dio-test board-check simulator)
        set(out "${PROJECT_BINARY_DIR}/docs/guides/${guide}.txt")
        configure_file("docs/${guide}.md" "${out}" @ONLY NEWLINE_STYLE CRLF)
        list(APPEND guides "${out}")
    endforeach()
    install(FILES ${guides} DESTINATION guides COMPONENT programs)
else()
    # The licence is in copyright, below.
    install(FILES README.md docs/dio-test.md docs/board-check.md docs/simulator.md
        docs/layer.md docs/building.md DESTINATION "${CMAKE_INSTALL_DOCDIR}" COMPONENT programs)
    # What Debian asks of every package: the licence in its machine-readable
    # form, a changelog and the man pages, compressed as gzip -9n does (no
    # name or time stamp, so the same sources give the same bytes).
    set(changelog "${PROJECT_SOURCE_DIR}/cmake/debian/changelog")
    file(STRINGS "${changelog}" changelog_top LIMIT_COUNT 1)
    if(NOT changelog_top MATCHES "^dio-test \\(${PROJECT_VERSION}\\) ")
        message(FATAL_ERROR "cmake/debian/changelog begins with \"${changelog_top}\": "
            "its first entry must be this version, ${PROJECT_VERSION}")
    endif()
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${changelog}")
    find_program(GZIP gzip REQUIRED)
    set(compressed)
    foreach(source IN ITEMS "${changelog}" "${PROJECT_SOURCE_DIR}/docs/man/dio-test.1"
            "${PROJECT_SOURCE_DIR}/docs/man/board-check.1")
        get_filename_component(name "${source}" NAME)
        set(out "${PROJECT_BINARY_DIR}/docs/${name}")
        add_custom_command(OUTPUT "${out}.gz"
            COMMAND "${CMAKE_COMMAND}" -E copy "${source}" "${out}"
            COMMAND "${GZIP}" -9nf "${out}"
            DEPENDS "${source}" VERBATIM)
        list(APPEND compressed "${out}.gz")
    endforeach()
    add_custom_target(compressed_docs ALL DEPENDS ${compressed})
    install(FILES cmake/debian/copyright "${PROJECT_BINARY_DIR}/docs/changelog.gz"
        DESTINATION "${CMAKE_INSTALL_DOCDIR}" COMPONENT programs)
    install(FILES "${PROJECT_BINARY_DIR}/docs/dio-test.1.gz"
        "${PROJECT_BINARY_DIR}/docs/board-check.1.gz"
        DESTINATION "${CMAKE_INSTALL_MANDIR}/man1" COMPONENT programs)
endif()

set(CPACK_PACKAGE_NAME dio-test)
set(CPACK_PACKAGE_VENDOR "the dio-test authors")
set(CPACK_PACKAGE_CONTACT "the dio-test authors <dio-test@example.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "digital I/O test and board I/O layer for a 1208DO-type USB DAQ board")
set(CPACK_PACKAGE_DESCRIPTION [[
dio-test drives port A of the board and reads port B back through a loopback
cable. board-check names each faulty wire of the cable, then checks the
counter and the analog loop. The board I/O layer, drv1208do, comes as C
headers, a static library, a CMake package and a pkg-config file.

This package ships a simulated board as the driver library, libcbw32.so: the
programs and the layer run on it. The real board's driver library is the
board vendor's, on Windows.]])
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_RESOURCE_FILE_README "${PROJECT_SOURCE_DIR}/README.md")
# The version, and so the kits' names, come from project() alone.
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
if(WIN32)
    set(CPACK_GENERATOR ZIP)
else()
    set(CPACK_GENERATOR DEB)
endif()
# Release programs without their debugging sections.
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
# Depends: from the libraries the programs load; libcbw32.so is in the package.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS "usr/${DIO_PRIVATE_LIBDIR}")

set(CPACK_PROJECT_CONFIG_FILE "${PROJECT_SOURCE_DIR}/cmake/cpack_generators.cmake")
include(CPack)
