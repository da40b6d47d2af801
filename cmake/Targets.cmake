include(GNUInstallDirs)
# A folder of their own, since the library finds its companions beside itself.
set(SONAVEX_MODULE_FOLDER ${CMAKE_INSTALL_LIBDIR}/sonavex)

# Every .cpp file below the current folder.
function(sonavex_sources variable)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${ARGN}/*.cpp)
  set(${variable} ${sources} PARENT_SCOPE)
endfunction()

# sonavex_add_layer(<name> [FOLDER <subfolder>] USES <layers>... [LINKS <dependencies>...])
# A static library of one folder. USES names what it may include.
function(sonavex_add_layer name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" FOLDER "USES;LINKS")
  sonavex_sources(sources ${arg_FOLDER})
  if(NOT sources)
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${arg_USES})
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${arg_USES} PRIVATE ${arg_LINKS})
endfunction()

# sonavex_add_companion(<name> FILE <file name> [LINKS <dependencies>...])
# A module of one folder, built beside the library under the name that the library loads.
function(sonavex_add_companion name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" FILE LINKS)
  sonavex_sources(sources)
  add_library(${name} MODULE ${sources})
  set_target_properties(${name} PROPERTIES OUTPUT_NAME ${arg_FILE} PREFIX "" SUFFIX "")
  target_link_libraries(${name} PRIVATE sonavex_dsp ${arg_LINKS})
  sonavex_limit_exports(${name} ${PROJECT_SOURCE_DIR}/cmake/companion_exports.map)
  add_dependencies(sonavex_modules ${name})
  install(TARGETS ${name} LIBRARY DESTINATION ${SONAVEX_MODULE_FOLDER})
endfunction()

function(sonavex_limit_exports target script)
  target_link_options(${target} PRIVATE LINKER:--version-script=${script})
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${script})
endfunction()

# The library with all its companions: what a host needs at run time.
add_custom_target(sonavex_modules)
