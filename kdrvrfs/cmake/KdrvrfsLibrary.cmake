# The library's sources and the rule that writes the Shift-JIS text header.
# Shared by the Linux build (kdrvrfs/CMakeLists.txt) and the Windows cross
# build (kdrvrfs/windows/CMakeLists.txt), so both compile the same code.
get_filename_component(KDRVRFS_ROOT "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)

set(KDRVRFS_SOURCES
  ${KDRVRFS_ROOT}/src/build.cpp
  ${KDRVRFS_ROOT}/src/byteorder.cpp
  ${KDRVRFS_ROOT}/src/channels.cpp
  ${KDRVRFS_ROOT}/src/context.cpp
  ${KDRVRFS_ROOT}/src/errors.cpp
  ${KDRVRFS_ROOT}/src/fileops.cpp
  ${KDRVRFS_ROOT}/src/image.cpp
  ${KDRVRFS_ROOT}/src/mfstime.cpp
  ${KDRVRFS_ROOT}/src/project.cpp
  ${KDRVRFS_ROOT}/src/report.cpp
  ${KDRVRFS_ROOT}/src/util.cpp
)

# kdrvrfs_add_objects(NAME): an object library of the sources. Its include
# directories (public header, internal header, generated texts) pass on to
# whatever links it, so the tests can reach the internal interface.
function(kdrvrfs_add_objects name)
  set(gen ${CMAKE_CURRENT_BINARY_DIR}/generated)
  add_custom_command(OUTPUT ${gen}/rfs_texts.h
    COMMAND ${CMAKE_COMMAND} -DIN=${KDRVRFS_ROOT}/src/texts.def -DOUT=${gen}/rfs_texts.h
            -P ${KDRVRFS_ROOT}/cmake/sjis-texts.cmake
    DEPENDS ${KDRVRFS_ROOT}/src/texts.def ${KDRVRFS_ROOT}/cmake/sjis-texts.cmake
    COMMENT "Converting the kdrvrfs texts to Shift-JIS"
    VERBATIM)
  add_library(${name} OBJECT ${KDRVRFS_SOURCES} ${gen}/rfs_texts.h)
  target_include_directories(${name} PUBLIC ${KDRVRFS_ROOT}/include ${KDRVRFS_ROOT}/src ${gen})
  set_target_properties(${name} PROPERTIES
    POSITION_INDEPENDENT_CODE ON
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
endfunction()
