# cbw32_library: the driver library as the linker sees it.
#
# Linux: the simulated board, libcbw32.so, bound by name at load time; any
# other libcbw32.so first on the search path stands in for it.
# Windows: an import library for cbw32.dll, so programs load whichever
# cbw32.dll Windows finds (the vendor's, normally). With mingw-w64 it is made
# from our own cmake/cbw32.def; with MSVC, name the vendor's import library in
# DRV1208DO_VENDOR_IMPORT_LIB, or leave it empty to make one from the .def
# with `lib /def`.
add_library(cbw32_library INTERFACE)
set_target_properties(cbw32_library PROPERTIES EXPORT_NAME driver_library)

if(NOT WIN32)
    target_link_libraries(cbw32_library INTERFACE cbw32)
else()
    set(DRV1208DO_VENDOR_IMPORT_LIB "" CACHE FILEPATH
        "Import library for cbw32.dll; empty: make one from cmake/cbw32.def")
    set(def "${PROJECT_SOURCE_DIR}/cmake/cbw32.def")
    if(DRV1208DO_VENDOR_IMPORT_LIB)
        set(import_lib "${DRV1208DO_VENDOR_IMPORT_LIB}")
    elseif(MSVC)
        set(import_lib "${PROJECT_BINARY_DIR}/vendor/cbw32.lib")
        add_custom_command(OUTPUT "${import_lib}"
            COMMAND "${CMAKE_AR}" /nologo /machine:x86 "/def:${def}" "/out:${import_lib}"
            DEPENDS "${def}" VERBATIM)
    else()
        find_program(DLLTOOL NAMES "${CMAKE_DLLTOOL}" dlltool REQUIRED)
        set(import_lib "${PROJECT_BINARY_DIR}/vendor/libcbw32.a")
        add_custom_command(OUTPUT "${import_lib}"
            COMMAND "${CMAKE_COMMAND}" -E make_directory "${PROJECT_BINARY_DIR}/vendor"
            COMMAND "${DLLTOOL}" --kill-at --input-def "${def}" --dllname cbw32.dll
                    --output-lib "${import_lib}"
            DEPENDS "${def}" VERBATIM)
        # And a delay import library, for board-check: it loads cbw32.dll at
        # its first call, so that it can say when the library is missing.
        # --kill-at would strip the decoration from its symbols too, so each
        # name is given its plain import name instead: "cbDOut@12 == cbDOut".
        file(READ "${def}" def_text)
        string(REGEX REPLACE "(cb[A-Za-z0-9]+)(@[0-9]+)" "\\1\\2 == \\1" def_text "${def_text}")
        set(delay_def "${PROJECT_BINARY_DIR}/vendor/cbw32_delay.def")
        file(WRITE "${delay_def}" "${def_text}")
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${def}")
        set(delay_lib "${PROJECT_BINARY_DIR}/vendor/libcbw32_delay.a")
        add_custom_command(OUTPUT "${delay_lib}"
            COMMAND "${DLLTOOL}" --input-def "${delay_def}" --dllname cbw32.dll
                    --output-delaylib "${delay_lib}"
            DEPENDS "${delay_def}" "${import_lib}" VERBATIM)
    endif()
    if(NOT DRV1208DO_VENDOR_IMPORT_LIB)
        add_custom_target(cbw32_import_lib DEPENDS "${import_lib}" ${delay_lib})
        add_dependencies(cbw32_library cbw32_import_lib)
    endif()
    get_filename_component(import_name "${import_lib}" NAME)
    target_link_libraries(cbw32_library INTERFACE
        "$<BUILD_INTERFACE:${import_lib}>"
        "$<INSTALL_INTERFACE:\${_IMPORT_PREFIX}/${CMAKE_INSTALL_LIBDIR}/${import_name}>")
    install(FILES "${import_lib}" DESTINATION "${CMAKE_INSTALL_LIBDIR}" COMPONENT kit)

    # cbw32_delay_library: the driver library bound on first use. mingw-w64
    # links its delay import library (its loader helper is in the C
    # runtime); MSVC the import library with /DELAYLOAD.
    add_library(cbw32_delay_library INTERFACE)
    if(MSVC)
        target_link_libraries(cbw32_delay_library INTERFACE "${import_lib}" delayimp)
        target_link_options(cbw32_delay_library INTERFACE /DELAYLOAD:cbw32.dll)
    else()
        target_link_libraries(cbw32_delay_library INTERFACE "${delay_lib}")
    endif()
    if(NOT DRV1208DO_VENDOR_IMPORT_LIB)
        add_dependencies(cbw32_delay_library cbw32_import_lib)
    endif()
endif()
install(TARGETS cbw32_library EXPORT drv1208doTargets COMPONENT kit)

# Makes `target` a build of the driver library: libcbw32.so, or on Windows
# cbw32.dll exporting the plain names of cmake/cbw32.def, or of the .def file
# given after DEF.
function(dio_driver_library target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "DEF" "")
    if(NOT arg_DEF)
        set(arg_DEF "${PROJECT_SOURCE_DIR}/cmake/cbw32.def")
    endif()
    set_target_properties(${target} PROPERTIES OUTPUT_NAME cbw32)
    target_link_libraries(${target} PRIVATE cbw32_api dio_flags)
    if(WIN32)
        target_sources(${target} PRIVATE "${arg_DEF}")
        set_target_properties(${target} PROPERTIES PREFIX "")
        if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
            target_link_options(${target} PRIVATE "LINKER:--kill-at")
        endif()
    endif()
endfunction()

# Makes `target` one of our installed programs. It finds the driver library
# in ../lib/<triplet>/dio-test beside its own folder, in the build tree as in an install, and
# never in the current folder (no empty RUNPATH entry, which CMake leaves in
# build-tree paths that it means to rewrite at install). On Windows the
# programs sit at the top of the install, as a bench PC unpacks them.
function(dio_program target)
    if(WIN32)
        install(TARGETS ${target} RUNTIME DESTINATION . COMPONENT programs)
    else()
        set_target_properties(${target} PROPERTIES
            INSTALL_RPATH "$ORIGIN/../${DIO_PRIVATE_LIBDIR}"
            BUILD_WITH_INSTALL_RPATH ON)
        install(TARGETS ${target} COMPONENT programs)
    endif()
endfunction()
