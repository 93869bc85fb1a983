# Every third-party library comes from Debian: its packages on Linux (scripts/install-deps),
# and for the Windows program Debian's MinGW packages plus libraries cross-built from
# Debian's sources (scripts/build-windows-deps), linked statically.

# The two system seams: where fonts are found and which library does the cryptography.
if(WIN32)
  set(default_font_source windows)
  set(default_crypto cng)
else()
  set(default_font_source fontconfig)
  set(default_crypto openssl)
endif()
set(PRINTTEVOL_FONT_SOURCE ${default_font_source} CACHE STRING "fontconfig or windows (a font folder scan)")
set(PRINTTEVOL_CRYPTO ${default_crypto} CACHE STRING "openssl or cng")
set_property(CACHE PRINTTEVOL_FONT_SOURCE PROPERTY STRINGS fontconfig windows)
set_property(CACHE PRINTTEVOL_CRYPTO PROPERTY STRINGS openssl cng)

if(WIN32)
  # Static libraries only, so the program is one self-contained file.
  set(CMAKE_FIND_LIBRARY_SUFFIXES .a)
  set(PKG_CONFIG_ARGN --static)
endif()

find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(ZLIB REQUIRED)
find_package(JPEG REQUIRED)
find_package(PNG REQUIRED)
find_package(SQLite3 REQUIRED)
if(PRINTTEVOL_CRYPTO STREQUAL "openssl")
  find_package(OpenSSL REQUIRED COMPONENTS Crypto)
endif()
find_package(pugixml REQUIRED)
find_package(GTest REQUIRED)

pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
if(PRINTTEVOL_FONT_SOURCE STREQUAL "fontconfig")
  pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
endif()
pkg_check_modules(HARFBUZZ REQUIRED IMPORTED_TARGET harfbuzz)
pkg_check_modules(HARFBUZZ_SUBSET REQUIRED IMPORTED_TARGET harfbuzz-subset)
pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET cairo)
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
pkg_check_modules(LCMS2 REQUIRED IMPORTED_TARGET lcms2)
pkg_check_modules(ICU_UC REQUIRED IMPORTED_TARGET icu-uc)

# zint ships no pkg-config file; its static build is named zint-static.
find_path(ZINT_INCLUDE_DIR zint.h REQUIRED)
find_library(ZINT_LIBRARY NAMES zint zint-static REQUIRED)
add_library(zint::zint UNKNOWN IMPORTED)
set_target_properties(zint::zint PROPERTIES
  IMPORTED_LOCATION ${ZINT_LIBRARY}
  INTERFACE_INCLUDE_DIRECTORIES ${ZINT_INCLUDE_DIR})

if(WIN32)
  # Static archives do not carry their own dependencies or their static-use defines.
  target_compile_definitions(PkgConfig::LIBZIP INTERFACE ZIP_STATIC)
  # cairo's own build fortifies its sources, which on MinGW needs the stack-protector library.
  target_link_libraries(PkgConfig::CAIRO INTERFACE PkgConfig::FREETYPE ZLIB::ZLIB ssp)
  target_link_libraries(PkgConfig::FREETYPE INTERFACE ZLIB::ZLIB)
  target_link_libraries(PkgConfig::HARFBUZZ_SUBSET INTERFACE PkgConfig::HARFBUZZ)
  target_link_libraries(SQLite::SQLite3 INTERFACE Threads::Threads)
endif()
