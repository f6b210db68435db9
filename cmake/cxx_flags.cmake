# The language and the warnings of every project of the game: the game
# itself, the fuzz targets and the program that draws the pictures.
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)

add_compile_options(-Wall -Wextra -Wpedantic)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    # GCC 12 at -O3 warns of overlapping copies inside std::string that
    # cannot happen (GCC bug 105329).
    add_compile_options(-Wno-restrict)
endif()
