set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
set(CMAKE_CXX_VISIBILITY_PRESET hidden)
set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/lib)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
# CMake's build-tree run paths may hold empty entries, which mean the working directory.
set(CMAKE_BUILD_WITH_INSTALL_RPATH ON)

# The build type of the sanitizer presets: optimised enough to run audio, with span and vector
# indices checked.
set(CMAKE_CXX_FLAGS_CHECKED "-O1 -g1 -fno-omit-frame-pointer -D_GLIBCXX_ASSERTIONS")

add_compile_options(-Wall -Wextra -Wshadow -Werror)
# The same numbers on every processor. The other two flags change no result; they let loops with
# square roots and comparisons vectorise.
add_compile_options(-ffp-contract=off -fno-math-errno -fno-trapping-math)
# A "unique" symbol would keep dlclose from unloading its module.
add_compile_options($<$<CXX_COMPILER_ID:GNU>:-fno-gnu-unique>)
# GCC 12 reports overlapping copies that are not there inside std::string (GCC bug 105329).
add_compile_options($<$<CXX_COMPILER_ID:GNU>:-Wno-restrict>)
# Tables name only the fields that differ from their defaults.
add_compile_options(-Wno-missing-field-initializers)
add_link_options(LINKER:--as-needed)

if(SONAVEX_SANITIZERS)
  # Each module has its own type information for the interfaces, which the vptr check rejects.
  add_compile_options(-fsanitize=${SONAVEX_SANITIZERS} -fno-sanitize=vptr -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${SONAVEX_SANITIZERS} -fno-sanitize=vptr)
else()
  add_link_options(LINKER:--no-undefined)
endif()
