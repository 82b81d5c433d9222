# How the Windows programs are compiled and linked for release: lean and
# reproducible. Included after the dependencies, before any target.
if(NOT WIN32)
  return()
endif()

# Lean: every function and every object in a section of its own, and the
# link drops the sections nothing refers to. The cross-built Crypto++ and
# liblzma are compiled the same way (scripts/build-deps.sh). GNU ld keeps
# the unwind tables of PE programs whole, though, and they refer to every
# function of their object file: C code (liblzma, the C runtime) and data
# shrink to what is used, C++ code only to the object files that are used.
# The size report of resources/ shows what is left.
add_compile_options(-ffunction-sections -fdata-sections)
add_link_options(-Wl,--gc-sections)
# Small over fast for the project's own code: the installer's hot loops are
# liblzma's decoder and Crypto++'s SHA-1, which keep their own optimisation
# (scripts/build-deps.sh); what is compiled here only steers them.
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
