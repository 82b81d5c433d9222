# cmake -DINSTALLER=<exe> -DPACKAGE=<package.bin> -DUNINSTALLER=<uninst.zlib>
#       -DOBJDUMP=<objdump> -DLIMIT_KIB=<KiB> -DREPORT=<file> -P InstallerSize.cmake
#
# The installer's size report: what the file carries beside its package
# (code, data, the compressed uninstaller, the other resources), section by
# section (.bss takes no room in the file and is left out). Beside the
# package it may carry at most LIMIT_KIB KiB: every copy pushed to every
# machine pays for them. Over the limit the build fails.
foreach(var INSTALLER PACKAGE UNINSTALLER OBJDUMP LIMIT_KIB REPORT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "InstallerSize.cmake: ${var} is not set")
  endif()
endforeach()

math(EXPR LIMIT "${LIMIT_KIB} * 1024")
file(SIZE "${INSTALLER}" installer_size)
file(SIZE "${PACKAGE}" package_size)
file(SIZE "${UNINSTALLER}" uninstaller_size)
math(EXPR beside "${installer_size} - ${package_size}")
math(EXPR rest "${beside} - ${uninstaller_size}")

function(kib bytes out)
  math(EXPR whole "${bytes} / 1024")
  math(EXPR tenth "(${bytes} % 1024) * 10 / 1024")
  set(${out} "${whole}.${tenth} KiB" PARENT_SCOPE)
endfunction()

kib(${installer_size} installer_kib)
kib(${package_size} package_kib)
kib(${beside} beside_kib)
kib(${uninstaller_size} uninstaller_kib)
kib(${rest} rest_kib)
kib(${LIMIT} limit_kib)
get_filename_component(name "${INSTALLER}" NAME)
set(text "${name}: ${installer_size} bytes (${installer_kib})\n")
string(APPEND text "  package:                   ${package_size} bytes (${package_kib})\n")
string(APPEND text "  beside the package:        ${beside} bytes (${beside_kib}; limit ${limit_kib})\n")
string(APPEND text "    compressed uninstaller:  ${uninstaller_size} bytes (${uninstaller_kib})\n")
string(APPEND text "    code, data, the rest:    ${rest} bytes (${rest_kib})\n")

# The sections as they lie in the file (the package is part of .rsrc).
execute_process(COMMAND "${OBJDUMP}" -h "${INSTALLER}" OUTPUT_VARIABLE headers RESULT_VARIABLE result)
if(result EQUAL 0)
  string(APPEND text "  sections:\n")
  string(REPLACE "\n" ";" lines "${headers}")
  foreach(line ${lines})
    if(line MATCHES "^ *[0-9]+ +([^ ]+) +([0-9a-f]+) " AND NOT CMAKE_MATCH_1 STREQUAL ".bss")
      math(EXPR bytes "0x${CMAKE_MATCH_2}")
      kib(${bytes} bytes_kib)
      string(APPEND text "    ${CMAKE_MATCH_1}: ${bytes} bytes (${bytes_kib})\n")
    endif()
  endforeach()
endif()

file(WRITE "${REPORT}" "${text}")
message("${text}")
if(beside GREATER LIMIT)
  file(REMOVE "${REPORT}")
  message(FATAL_ERROR "${name} carries ${beside} bytes beside its package, more than the ${LIMIT} allowed: "
                      "something that nothing calls is linked in (see the sections above).")
endif()
