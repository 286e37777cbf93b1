# Shared compile settings.
#
# mundora_options: warnings as errors and, in Debug, the sanitizers. Every library
# and executable of the game links it (PUBLIC on libraries, so whatever links a
# sanitized library is linked with the sanitizer runtime too).
# mundora_tool_options: warnings as errors, optimised, never sanitized: for the
# asset generators in tools/ that crunch pixels and samples at build time.
add_library(mundora_options INTERFACE)
target_compile_options(mundora_options INTERFACE -Wall -Wextra -Werror)
if(MUNDORA_SANITIZE)
  target_compile_options(mundora_options INTERFACE
    -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(mundora_options INTERFACE -fsanitize=address,undefined)
endif()

add_library(mundora_tool_options INTERFACE)
target_compile_options(mundora_tool_options INTERFACE -Wall -Wextra -Werror -O2)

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
