# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 (the posix
# thread model, whose std::thread the worker pool uses). Libraries are looked
# for only in the MinGW sysroot and in the prefix that scripts/build-windows
# fills (libpng built from source, the header-only libraries), never among the
# build machine's own headers, which would shadow the Windows ones.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(ZONAL_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ZONAL_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZONAL_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${ZONAL_MINGW_TRIPLE}-windres)

if(NOT ZONAL_WINDOWS_DEPS)
  set(ZONAL_WINDOWS_DEPS ${CMAKE_CURRENT_LIST_DIR}/../build/windows-deps/prefix)
endif()
get_filename_component(ZONAL_WINDOWS_DEPS ${ZONAL_WINDOWS_DEPS} ABSOLUTE)
set(CMAKE_FIND_ROOT_PATH /usr/${ZONAL_MINGW_TRIPLE} ${ZONAL_WINDOWS_DEPS})
set(CMAKE_PREFIX_PATH ${ZONAL_WINDOWS_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# pkg-config, where a library is found through it, sees the prefix alone.
set(ENV{PKG_CONFIG_LIBDIR} ${ZONAL_WINDOWS_DEPS}/lib/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")
