# The LZMA decoder of the installer: C/LzmaDec.c of the LZMA SDK, from
# Debian's 7zip source package (scripts/build-deps.sh sources fetches it into
# .cache/deps/src, or the folder that VANTREL_DEPS_CACHE names), compiled by
# every build with its own compiler and flags as the library `lzmadec`. Its
# headers are included as "lzmasdk/LzmaDec.h" through a link in the build
# folder, so that no other header of the SDK's folder can stand in for one of
# the project's or the system's.
include(${CMAKE_CURRENT_LIST_DIR}/DepsCache.cmake)
# The folder is named by the version that scripts/source-pins.txt pins; a
# changed pin configures the build anew.
set(source_pins "${CMAKE_CURRENT_LIST_DIR}/../scripts/source-pins.txt")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${source_pins}")
file(STRINGS "${source_pins}" lzma_sdk_pin REGEX "^7zip[ \t]")
list(GET lzma_sdk_pin 0 lzma_sdk_pin)
string(REGEX REPLACE "^7zip[ \t]+([^ \t]+).*" "\\1" lzma_sdk_version "${lzma_sdk_pin}")
get_filename_component(LZMA_SDK_DIR "${DEPS_CACHE}/src/7zip-${lzma_sdk_version}/C" ABSOLUTE)
if(NOT EXISTS "${LZMA_SDK_DIR}/LzmaDec.c")
  message(FATAL_ERROR "The LZMA SDK's sources (7zip ${lzma_sdk_version}) are missing in ${DEPS_CACHE}/src: "
                      "run scripts/build-deps.sh sources")
endif()

set(lzma_sdk_include "${CMAKE_BINARY_DIR}/lzmasdk-include")
file(MAKE_DIRECTORY "${lzma_sdk_include}")
file(CREATE_LINK "${LZMA_SDK_DIR}" "${lzma_sdk_include}/lzmasdk" SYMBOLIC)

add_library(lzmadec STATIC "${LZMA_SDK_DIR}/LzmaDec.c")
target_include_directories(lzmadec PUBLIC "${lzma_sdk_include}")
# The SDK's folder is named in the objects' file names like the project's own.
target_compile_options(lzmadec PRIVATE "-ffile-prefix-map=${LZMA_SDK_DIR}=lzmasdk")
if(WIN32)
  # The installer's hot loop: fast over small, for processors with SSE2
  # (which every Windows since 8 requires). At -O2 it decoded the benchmark's
  # package faster than at -O3 under Wine.
  target_compile_options(lzmadec PRIVATE -O2 -march=pentium4 -mtune=generic)
endif()
