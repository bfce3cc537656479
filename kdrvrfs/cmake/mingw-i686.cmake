# Cross compilation for 32-bit Windows: the build of kdrvrfs.dll that ships.
set(MINGW_ARCH i686)
include(${CMAKE_CURRENT_LIST_DIR}/mingw.cmake)
