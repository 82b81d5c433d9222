# How the Windows programs are compiled and linked for release: lean and
# reproducible. Included after the dependencies, before any target.
if(NOT WIN32)
  return()
endif()

# Lean: every function and every object in a section of its own, and the
# link drops the sections nothing refers to. On Windows that reaches less
# than it could: each object's unwind table (.eh_frame) refers to every
# function of the object, and the linker keeps the tables whole, so of an
# object file that the link loads every function stays; what it drops are
# unreferenced data and sections without unwind data. Only the Crypto++
# objects the programs need are archived (scripts/build-deps.sh). The size
# report of resources/ shows what is left.
add_compile_options(-ffunction-sections -fdata-sections)
add_link_options(-Wl,--gc-sections)
# The objects carry no string naming the compiler and its version.
add_compile_options(-fno-ident)

# Linked by the compiler's own linker, GNU ld, as its driver does. The
# programs load on Windows NT 4.0 and are not marked as aware of Terminal
# Server: said here rather than left to the linker's defaults, which have
# changed between versions.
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
