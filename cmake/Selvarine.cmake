# Modules register themselves from static initialisers, so the engine and the
# modules are linked whole into each executable. Libraries never link each
# other: they take each other's headers through <Name>Headers interface
# targets, and selvarine_link adds the whole dependency closure once, at the
# executable.

# selvarine_link(<target> <libs...>): links the libraries and everything they depend on, whole.
function(selvarine_link target)
  set(pending Engine ${ARGN})
  set(closure "")
  while(pending)
    list(POP_FRONT pending lib)
    if(lib IN_LIST closure)
      continue()
    endif()
    list(APPEND closure ${lib})
    get_target_property(deps ${lib} SELVARINE_DEPENDS)
    if(deps)
      list(APPEND pending ${deps})
    endif()
  endwhile()
  string(REPLACE ";" "," joined "${closure}")
  target_link_libraries(${target} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${joined}>")
endfunction()

# selvarine_module(<Name> DEPENDS <modules...>): a module library from
# private/*.cpp with public/ as its interface.
function(selvarine_module name)
  cmake_parse_arguments(ARG "" "" "DEPENDS;LIBS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/private/*.cpp)
  if(NOT sources)
    set(sources ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(${name}Headers INTERFACE)
  target_include_directories(${name}Headers INTERFACE ${CMAKE_CURRENT_SOURCE_DIR}/public)
  target_link_libraries(${name}Headers INTERFACE EngineHeaders)
  foreach(dep ${ARG_DEPENDS})
    target_link_libraries(${name}Headers INTERFACE ${dep}Headers)
  endforeach()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/private)
  target_link_libraries(${name} PUBLIC ${name}Headers ${ARG_LIBS})
  set_target_properties(${name} PROPERTIES SELVARINE_DEPENDS "${ARG_DEPENDS}")
endfunction()

# selvarine_test(<name> <dir> <libs...>): one GoogleTest binary from the
# sources of tests/<dir>, skipped while the folder is empty. Its tests carry the
# label <dir>.
function(selvarine_test name dir)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  selvarine_link(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE TestSupport GTest::gtest GTest::gmock)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "SELVARINE_SOURCE_DIR=${PROJECT_SOURCE_DIR}" LABELS ${dir})
endfunction()
