# add_folder_library(name [DEPS ...]): the static library of one source folder.
# Every .cpp of the folder belongs to it, with a naming rule for the platform:
#   Name.cpp        pure logic, built for both Windows and the host;
#   Name_win32.cpp  Windows only;   Name_host.cpp  host only.
# Files listed under EXCLUDE (entry points) stay out.
function(add_folder_library name)
  cmake_parse_arguments(L "" "" "DEPS;EXCLUDE" ${ARGN})
  file(GLOB all CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  set(sources "")
  foreach(f ${all})
    get_filename_component(base ${f} NAME)
    if(base IN_LIST L_EXCLUDE)
      continue()
    endif()
    if(base MATCHES "_win32\\.cpp$")
      if(WIN32)
        list(APPEND sources ${f})
      endif()
    elseif(base MATCHES "_host\\.cpp$")
      if(NOT WIN32)
        list(APPEND sources ${f})
      endif()
    else()
      list(APPEND sources ${f})
    endif()
  endforeach()
  if(NOT sources)
    # A folder that has no code for this platform yet.
    set(empty ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
    file(WRITE ${empty} "")
    list(APPEND sources ${empty})
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${L_DEPS})
endfunction()

# add_folder_tests(): one GoogleTest program per test file of the folder:
#   NameTest.cpp        host build (pure logic, run natively);
#   NameTest_win32.cpp  Windows build (run under Wine).
function(add_folder_tests)
  cmake_parse_arguments(T "" "" "LIBS" ${ARGN})
  if(WIN32)
    file(GLOB files CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*Test_win32.cpp)
  else()
    file(GLOB files CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*Test.cpp)
  endif()
  foreach(f ${files})
    get_filename_component(name ${f} NAME_WE)
    add_unit_test(${name} SOURCES ${f} LIBS ${T_LIBS})
  endforeach()
endfunction()
