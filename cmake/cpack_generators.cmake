# Read by cpack for each generator (CPACK_PROJECT_CONFIG_FILE): what each kit
# holds.
if(CPACK_GENERATOR STREQUAL "ZIP")
    # For the bench PC: the programs and their documents, in one folder. No
    # developer kit, and no cbw32.dll: the board's own software installs the
    # vendor's, and a copy beside the programs would shadow it.
    set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
    set(CPACK_COMPONENTS_ALL programs)
    set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
    # Unpacks into a folder of its own, dio-test-<version>-win32.
    set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
elseif(CPACK_GENERATOR STREQUAL "DEB")
    # One package with everything an install has: the programs on the
    # simulated board, and the kit.
    set(CPACK_DEB_COMPONENT_INSTALL OFF)
    set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
endif()
