# Cross compilation for 64-bit Windows. Only the tests use this build: it runs
# under wine where 32-bit programs cannot.
set(MINGW_ARCH x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw.cmake)
