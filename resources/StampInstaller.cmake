# cmake -DSTAMP_TOOL=<vantrel-stamp> -DINSTALLER=<exe> -P StampInstaller.cmake
#
# Writes the digest into the freshly linked installer. When that fails the
# file is removed: an unstamped installer would only refuse to run, and the
# next build must link it again rather than take it for finished.
execute_process(COMMAND "${STAMP_TOOL}" "${INSTALLER}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  file(REMOVE "${INSTALLER}")
  message(FATAL_ERROR "Stamping ${INSTALLER} failed (${result}); the unstamped file was removed.")
endif()
