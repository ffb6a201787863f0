# The warnings every part of the project is built with: the program, the artwork tool and the
# fuzzers. They are errors where CMAKE_COMPILE_WARNING_AS_ERROR is on (the dev and asan presets,
# the tree check), so a distribution's newer compiler does not fail a build over a new warning.
if(MSVC)
    # The sources are UTF-8 (the window titles hold Chinese characters), and Qt wants the
    # compiler to report the C++ standard it compiles.
    add_compile_options(/W4 /permissive- /utf-8 /Zc:__cplusplus)
else()
    add_compile_options(-Wall -Wextra -Wold-style-cast -Woverloaded-virtual -Wnon-virtual-dtor)
endif()
