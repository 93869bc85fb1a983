# Cross-compiling the Windows program (64-bit) with Debian's MinGW-w64, POSIX threads.
# PRINTTEVOL_MINGW_PREFIX names the folder of the cross-built libraries
# (scripts/build-windows-deps prints it).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${triple}-g++-posix)
set(CMAKE_RC_COMPILER ${triple}-windres)

set(PRINTTEVOL_MINGW_PREFIX "$ENV{PRINTTEVOL_MINGW_PREFIX}" CACHE PATH "Cross-built libraries")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES PRINTTEVOL_MINGW_PREFIX)
set(CMAKE_FIND_ROOT_PATH ${PRINTTEVOL_MINGW_PREFIX} /usr/${triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config sees only the cross-built libraries and Debian's MinGW ones.
set(ENV{PKG_CONFIG_LIBDIR} "${PRINTTEVOL_MINGW_PREFIX}/lib/pkgconfig:/usr/${triple}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")

# One self-contained program: the C and C++ runtimes and winpthreads linked in.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
# localtime_r and friends as on POSIX; no min and max macros from windows.h.
add_compile_definitions(_POSIX_THREAD_SAFE_FUNCTIONS NOMINMAX)

# Test programs run under Wine.
find_program(PRINTTEVOL_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_DEFAULT_PATH)
find_program(PRINTTEVOL_WINE NAMES wine64 wine)
if(PRINTTEVOL_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${PRINTTEVOL_WINE})
endif()
