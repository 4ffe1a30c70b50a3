# Third-party libraries, all from Debian's packages (scripts/deps.sh installs them)
# except the tree-sitter C sources, which come pinned from the npm registry.
find_package(PkgConfig REQUIRED)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(HARFBUZZ REQUIRED IMPORTED_TARGET harfbuzz)
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
pkg_check_modules(LUA REQUIRED IMPORTED_TARGET lua5.4)
pkg_check_modules(CURL REQUIRED IMPORTED_TARGET libcurl)
# libcurl is loaded by the update check when it runs, not linked in (see
# src/main/curl_library.h): compile against its headers and open, by SONAME,
# the library those headers belong to.
add_library(tolvan_curl_headers INTERFACE)
target_include_directories(tolvan_curl_headers SYSTEM INTERFACE ${CURL_INCLUDE_DIRS})
set(TOLVAN_CURL_SONAME "libcurl.so.4")
list(GET CURL_LINK_LIBRARIES 0 curl_file)
if(CMAKE_READELF AND EXISTS "${curl_file}")
  execute_process(COMMAND ${CMAKE_READELF} -d "${curl_file}" OUTPUT_VARIABLE curl_dynamic
                  ERROR_QUIET)
  if(curl_dynamic MATCHES "\\(SONAME\\)[^[]*\\[([^]]+)\\]")
    set(TOLVAN_CURL_SONAME "${CMAKE_MATCH_1}")
  endif()
endif()
message(STATUS "libcurl is loaded at run time as ${TOLVAN_CURL_SONAME}")
target_compile_definitions(tolvan_curl_headers INTERFACE TOLVAN_CURL_SONAME="${TOLVAN_CURL_SONAME}")
find_package(nlohmann_json 3 REQUIRED)

# stb is header-only: <stb/stb_image.h>.
find_path(STB_INCLUDE_DIR stb/stb_image.h REQUIRED)
add_library(tolvan_stb INTERFACE)
target_include_directories(tolvan_stb SYSTEM INTERFACE ${STB_INCLUDE_DIR})

# JetBrains Mono, embedded in the program at build time.
set(TOLVAN_FONT_DIR /usr/share/fonts/truetype/jetbrains-mono CACHE PATH "Folder of JetBrains Mono's TTF files")
set(TOLVAN_FONT_REGULAR ${TOLVAN_FONT_DIR}/JetBrainsMono-Regular.ttf)
set(TOLVAN_FONT_BOLD ${TOLVAN_FONT_DIR}/JetBrainsMono-Bold.ttf)

# tree-sitter runtime and the Lua grammar, as C libraries.
set(TOLVAN_NODE_MODULES ${PROJECT_SOURCE_DIR}/deps/node_modules)
set(ts_root ${TOLVAN_NODE_MODULES}/tree-sitter/vendor/tree-sitter/lib)
set(ts_lua ${TOLVAN_NODE_MODULES}/@tree-sitter-grammars/tree-sitter-lua/src)
if(NOT EXISTS ${ts_root}/src/lib.c OR NOT EXISTS ${ts_lua}/parser.c)
  message(FATAL_ERROR "tree-sitter sources missing: run scripts/deps.sh")
endif()
add_library(tolvan_treesitter STATIC ${ts_root}/src/lib.c ${ts_lua}/parser.c ${ts_lua}/scanner.c)
target_include_directories(tolvan_treesitter SYSTEM PUBLIC ${ts_root}/include)
target_include_directories(tolvan_treesitter PRIVATE ${ts_root}/src ${ts_lua})
set_target_properties(tolvan_treesitter PROPERTIES C_STANDARD 11 C_EXTENSIONS ON POSITION_INDEPENDENT_CODE ON)
target_compile_options(tolvan_treesitter PRIVATE -w)
# The grammar defines its scanner functions with empty parentheses (no
# prototype), which the runtime calls through prototyped pointers; clang's
# function-type check (part of -fsanitize=undefined) stops on that first call.
# It is the pinned sources' C style, not a fault to find in a sanitizer run.
if(CMAKE_C_COMPILER_ID STREQUAL "Clang")
  target_compile_options(tolvan_treesitter PRIVATE -fno-sanitize=function)
endif()

if(TOLVAN_TESTS OR TOLVAN_BENCH)
  find_package(GTest REQUIRED)
endif()
