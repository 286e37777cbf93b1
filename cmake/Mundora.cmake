# Shared compile settings.
#
# mundora_options: warnings (errors with MUNDORA_WERROR) and, in Debug, the sanitizers. Every library
# and executable of the game links it (PUBLIC on libraries, so whatever links a sanitized library is
# linked with the sanitizer runtime too).
# mundora_tool_options: the same warnings, optimised, never sanitized: for the asset generators in
# tools/ that crunch pixels and samples at build time.
set(_mundora_warnings -Wall -Wextra)
if(MUNDORA_WERROR)
  list(APPEND _mundora_warnings -Werror)
endif()

# GCC 12 at -O2 and above reports -Wrestrict and -Wstringop-overflow inside libstdc++'s own string
# copies wherever a std::string is built from a concatenation the optimiser folds (false positives
# that newer releases no longer give): they say nothing about our code, so optimised GCC 12 builds
# leave those two out rather than mark every such line.
set(_gcc12_optimised
  "$<AND:$<CXX_COMPILER_ID:GNU>,$<VERSION_LESS:$<CXX_COMPILER_VERSION>,13>,$<NOT:$<CONFIG:Debug>>>")
list(APPEND _mundora_warnings "$<${_gcc12_optimised}:-Wno-restrict;-Wno-stringop-overflow>")

add_library(mundora_options INTERFACE)
target_compile_options(mundora_options INTERFACE ${_mundora_warnings})
if(MUNDORA_SANITIZE)
  # GCC's "undefined" leaves out float-cast-overflow (a double too large for the int it is cast to);
  # clang's includes it, so naming it costs nothing there.
  set(_mundora_sanitizers address,undefined,float-cast-overflow)
  target_compile_options(mundora_options INTERFACE
    -fsanitize=${_mundora_sanitizers} -fno-omit-frame-pointer -fno-sanitize-recover=undefined,float-cast-overflow)
  target_link_options(mundora_options INTERFACE -fsanitize=${_mundora_sanitizers})
endif()

add_library(mundora_tool_options INTERFACE)
target_compile_options(mundora_tool_options INTERFACE ${_mundora_warnings} -O2)

# mundora_tool(NAME SOURCES...): an asset generator executable.
function(mundora_tool name)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE mundora_tool_options)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools-bin)
endfunction()

# mundora_library(NAME SOURCES... LINK deps...): a static library of game code,
# or an interface library while the directory holds no source yet.
function(mundora_library name)
  cmake_parse_arguments(ML "" "" "SOURCES;LINK" ${ARGN})
  if(ML_SOURCES)
    add_library(${name} STATIC ${ML_SOURCES})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC mundora_options ${ML_LINK})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE mundora_options ${ML_LINK})
  endif()
endfunction()
