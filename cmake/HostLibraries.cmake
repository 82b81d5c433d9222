# Crypto++ and liblzma of the host (Debian's packages), as the targets
# `cryptopp` and `lzma` that the folder libraries link.
find_package(PkgConfig REQUIRED)
pkg_check_modules(CRYPTOPP_PC REQUIRED IMPORTED_TARGET libcrypto++)
pkg_check_modules(LZMA_PC REQUIRED IMPORTED_TARGET liblzma)
add_library(cryptopp INTERFACE)
target_link_libraries(cryptopp INTERFACE PkgConfig::CRYPTOPP_PC)
add_library(lzma INTERFACE)
target_link_libraries(lzma INTERFACE PkgConfig::LZMA_PC)
