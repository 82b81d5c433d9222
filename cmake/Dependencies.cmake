# Crypto++, liblzma, the LZMA SDK's decoder and GoogleTest for the build at
# hand.
# Windows: static libraries cross-built by scripts/build-deps.sh into
# .cache/deps/i686 (or the folder that VANTREL_DEPS_CACHE names, as for the
# script). Host: Debian's packages.
if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/DepsCache.cmake)
  set(DEPS_PREFIX "${DEPS_CACHE}/i686" CACHE PATH "Cross-built dependencies")
  if(NOT EXISTS "${DEPS_PREFIX}/lib/libcryptopp.a" OR NOT EXISTS "${DEPS_PREFIX}/lib/liblzma.a")
    message(FATAL_ERROR "Cross-built dependencies missing in ${DEPS_PREFIX}: run scripts/build-deps.sh")
  endif()
  # Compiled by the same GCC as the programs (see scripts/build-deps.sh),
  # without Integer: its headers must not refer to the conversion from int to
  # Integer.
  add_library(cryptopp STATIC IMPORTED GLOBAL)
  set_target_properties(cryptopp PROPERTIES
    IMPORTED_LOCATION "${DEPS_PREFIX}/lib/libcryptopp.a"
    INTERFACE_INCLUDE_DIRECTORIES "${DEPS_PREFIX}/include"
    INTERFACE_COMPILE_DEFINITIONS "CRYPTOPP_NO_ASSIGN_TO_INTEGER")
  add_library(lzma STATIC IMPORTED GLOBAL)
  set_target_properties(lzma PROPERTIES
    IMPORTED_LOCATION "${DEPS_PREFIX}/lib/liblzma.a"
    INTERFACE_INCLUDE_DIRECTORIES "${DEPS_PREFIX}/include"
    # lzma.h declares its functions noexcept; a fault inside liblzma is
    # thrown through them (see below), which a noexcept caller would turn
    # into std::terminate instead of a rollback.
    INTERFACE_COMPILE_DEFINITIONS "LZMA_API_STATIC;lzma_nothrow=")

  # Every Windows program runs on a bare system: no MinGW DLLs beside it.
  add_link_options(-static -static-libgcc -static-libstdc++)
  add_compile_definitions(WIN32_LEAN_AND_MEAN _WIN32_WINNT=0x0501 WINVER=0x0501)
  # A processor fault in the installer's code is thrown as a C++ exception at
  # the faulting instruction (RiRavLib/StructuredException_win32.cpp): every
  # instruction that can trap needs a call-site entry and exact unwind data.
  add_compile_options(-fnon-call-exceptions -fasynchronous-unwind-tables)
else()
  include(${CMAKE_CURRENT_LIST_DIR}/HostLibraries.cmake)
endif()
include(${CMAKE_CURRENT_LIST_DIR}/LzmaSdk.cmake)

set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL)
if(WIN32)
  # The MinGW win32 thread model has no std::mutex, which only GoogleTest's
  # Notification needs; an event-based one stands in, the rest of its Win32
  # threading and the death tests stay as they are.
  target_sources(gtest PRIVATE ${CMAKE_SOURCE_DIR}/cmake/gtest-mingw/Notification.cpp)
  target_compile_definitions(gtest PUBLIC GTEST_HAS_NOTIFICATION_=1)
  target_compile_options(gtest PUBLIC -include ${CMAKE_SOURCE_DIR}/cmake/gtest-mingw/Notification.h)
endif()
