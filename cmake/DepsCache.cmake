# DEPS_CACHE: the folder of the dependencies that scripts/build-deps.sh fetches
# and builds, .cache/deps of the source tree or the one VANTREL_DEPS_CACHE
# names, as for the script.
if(DEFINED ENV{VANTREL_DEPS_CACHE})
  set(DEPS_CACHE "$ENV{VANTREL_DEPS_CACHE}")
else()
  get_filename_component(DEPS_CACHE "${CMAKE_CURRENT_LIST_DIR}/../.cache/deps" ABSOLUTE)
endif()
