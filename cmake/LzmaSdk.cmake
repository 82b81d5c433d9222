# The LZMA decoder of the installer: C/LzmaDec.c of the LZMA SDK, from
# Debian's 7zip source package (scripts/build-deps.sh sources fetches it into
# .cache/deps/src, or the folder that VANTREL_DEPS_CACHE names), compiled by
# every build with its own compiler and flags as the library `lzmadec`. Its
# headers are included as "lzmasdk/LzmaDec.h" through a link in the build
# folder, so that no other header of the SDK's folder can stand in for one of
# the project's or the system's.
include(${CMAKE_CURRENT_LIST_DIR}/DepsCache.cmake)
file(GLOB lzma_sdk_decoders "${DEPS_CACHE}/src/7zip-*/C/LzmaDec.c")
if(NOT lzma_sdk_decoders)
  message(FATAL_ERROR "The LZMA SDK's sources are missing in ${DEPS_CACHE}/src: run scripts/build-deps.sh sources")
endif()
list(SORT lzma_sdk_decoders)
list(GET lzma_sdk_decoders -1 lzma_sdk_decoder)
get_filename_component(LZMA_SDK_DIR "${lzma_sdk_decoder}" DIRECTORY)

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
