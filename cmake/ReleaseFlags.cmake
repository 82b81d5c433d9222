# How the Windows programs are compiled and linked for release: lean and
# reproducible. Included after the dependencies, before any target.
if(NOT WIN32)
  return()
endif()

# Lean: every function and every object in a section of its own, and the
# link drops the sections nothing refers to. lld (below) drops only
# sections in COMDAT groups, which GCC makes, for PE programs, of template
# instances and inline functions; every other function of an object file
# that the link loads stays. Crypto++ is therefore compiled by clang as LLVM
# bitcode, which lld compiles at the link, to what is reached
# (scripts/build-deps.sh). The size report of resources/ shows what is left.
add_compile_options(-ffunction-sections -fdata-sections)
add_link_options(-Wl,--gc-sections)
# The objects carry no string naming the compiler and its version.
add_compile_options(-fno-ident)

# Linked by LLVM's lld rather than GNU ld: from the same objects it leaves a
# third less (the unused template instances and inline functions of the C++
# library, Crypto++ and the project's own code). The MinGW compiler was
# built with GNU ld's path fixed in and ignores -fuse-ld; its link driver,
# collect2, is looked up in -B folders first, so one that hands the same
# arguments to lld stands in for it (collect2 itself only passes them on
# for this target).
find_program(VANTREL_LLD NAMES ld.lld-14 ld.lld REQUIRED
             DOC "LLVM's linker for the Windows programs (Debian package lld-14)")
set(lld_driver_dir ${CMAKE_BINARY_DIR}/lld-driver)
file(WRITE ${lld_driver_dir}/collect2 "#!/bin/sh\nexec '${VANTREL_LLD}' \"$@\"\n")
file(CHMOD ${lld_driver_dir}/collect2 PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
           WORLD_READ WORLD_EXECUTE)
add_link_options(-B${lld_driver_dir}/)
# The header fields GNU ld writes and lld would write otherwise: the programs
# load on Windows NT 4.0 (lld's default asks for 6.0), and they are not
# marked as aware of Terminal Server.
add_link_options(-Wl,--major-os-version,4,--minor-os-version,0,--major-subsystem-version,4,--minor-subsystem-version,0
                 -Wl,--disable-tsaware)
# Small over fast for the project's own code: the installer's hot loops are
# the LZMA SDK's decoder (cmake/LzmaSdk.cmake) and Crypto++'s SHA-1
# (scripts/build-deps.sh), which keep their own optimisation; what is
# compiled here only steers them.
foreach(lang C CXX)
  string(REGEX REPLACE "-O[0-3s]" "-Os" CMAKE_${lang}_FLAGS_RELEASE "${CMAKE_${lang}_FLAGS_RELEASE}")
endforeach()

# Reproducible: the same sources give the same bytes in any build folder and
# at any time. The PE headers carry no link time (the stamp is 0), and the
# source and build folders are mapped to fixed names wherever the compiler
# would record them (file names of assertions, debug information).
add_link_options(-Wl,--no-insert-timestamp)
add_compile_options(
  -ffile-prefix-map=${CMAKE_SOURCE_DIR}=src
  -ffile-prefix-map=${CMAKE_BINARY_DIR}=build)
