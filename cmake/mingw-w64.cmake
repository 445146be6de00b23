# Cross build of the Windows executable on Linux with Debian's MinGW-w64.
# The -posix compilers are needed: the win32-thread variant has no std::mutex.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(KLV_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${KLV_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KLV_MINGW_TRIPLE}-g++-posix)
set(CMAKE_ASM_COMPILER ${KLV_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_RC_COMPILER ${KLV_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${KLV_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# One self-contained executable: the C and C++ runtimes, winpthreads and zlib
# are linked in, so Klavorant.exe needs no DLL beside it.
set(ZLIB_LIBRARY /usr/${KLV_MINGW_TRIPLE}/lib/libz.a CACHE FILEPATH "static zlib")
set(ZLIB_INCLUDE_DIR /usr/${KLV_MINGW_TRIPLE}/include CACHE PATH "zlib headers")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
