include(CMakePackageConfigHelpers)

set_target_properties(sonavex_headers PROPERTIES EXPORT_NAME Headers)
set_target_properties(KvSonavex PROPERTIES EXPORT_NAME Module)
install(TARGETS sonavex_headers KvSonavex EXPORT Sonavex
  LIBRARY DESTINATION ${SONAVEX_MODULE_FOLDER}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY include/sonavex TYPE INCLUDE)

# find_package(Sonavex) gives Sonavex::Headers, and Sonavex::Module for the file to load.
set(package_folder ${CMAKE_INSTALL_LIBDIR}/cmake/Sonavex)
install(EXPORT Sonavex NAMESPACE Sonavex:: FILE SonavexConfig.cmake DESTINATION ${package_folder})
write_basic_package_version_file(SonavexConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/SonavexConfigVersion.cmake DESTINATION ${package_folder})
