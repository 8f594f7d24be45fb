# Hardening for every native target: position-independent executables, full
# RELRO, a non-executable stack, stack protection, and fortified libc calls
# in optimised builds. Windows builds get ASLR and DEP in the top-level file.
if(WIN32 OR NOT CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    return()
endif()

include(CheckPIESupported)
check_pie_supported(LANGUAGES C CXX)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

add_compile_options(-fstack-protector-strong)
add_compile_definitions($<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
add_link_options("LINKER:-z,relro,-z,now" "LINKER:-z,noexecstack")
