# The game for the phone's browser, built by emscripten: WebAssembly, WebGL2 through the shared GLES
# renderer, the html5 backend and the localStorage store. SQLite, SDL2 and FreeType are not here; the
# glyph atlas comes from a native bake_atlas built beside it (src/app/web/host). Outputs, with the page
# of web/, go to ${CMAKE_BINARY_DIR}/site, which is what is served.
include(ExternalProject)

add_compile_options(-Wall -Wextra -fexceptions)
add_link_options(-fexceptions)

# nlohmann_json is header-only: its Debian headers are seen through a folder that holds nothing else,
# so emscripten's own C library headers are never mixed with the host's.
set(WEB_HOST_INCLUDE ${CMAKE_BINARY_DIR}/host-include)
file(MAKE_DIRECTORY ${WEB_HOST_INCLUDE})
if(NOT EXISTS /usr/include/nlohmann/json.hpp)
  message(FATAL_ERROR "nlohmann_json is missing: install the Debian package nlohmann-json3-dev")
endif()
file(CREATE_LINK /usr/include/nlohmann ${WEB_HOST_INCLUDE}/nlohmann SYMBOLIC)

ExternalProject_Add(host_tools
  SOURCE_DIR ${CMAKE_SOURCE_DIR}/src/app/web/host
  BINARY_DIR ${CMAKE_BINARY_DIR}/host
  CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release -DSTEELDUNE_SOURCE_DIR=${CMAKE_SOURCE_DIR}
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON
  BUILD_BYPRODUCTS ${CMAKE_BINARY_DIR}/host/bake_atlas)

file(GLOB ENGINE_SOURCES CONFIGURE_DEPENDS src/platform/engine/*.cpp)
add_library(steeldune_engine STATIC ${ENGINE_SOURCES})
target_include_directories(steeldune_engine PUBLIC src)
# What emscripten's C++ library lacks of C++20 (src/app/web/compat), before its own headers.
target_include_directories(steeldune_engine SYSTEM BEFORE PUBLIC ${CMAKE_SOURCE_DIR}/src/app/web/compat ${WEB_HOST_INCLUDE})

set(GLYPH_ATLAS_SOURCE ${CMAKE_BINARY_DIR}/generated/GlyphAtlasData.cpp)
add_custom_command(OUTPUT ${GLYPH_ATLAS_SOURCE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND ${CMAKE_BINARY_DIR}/host/bake_atlas ${GLYPH_ATLAS_SOURCE} --size 48 --spread 8
  DEPENDS host_tools
  COMMENT "Baking the glyph atlas with the native bake_atlas")
add_library(steeldune_text STATIC src/platform/render/GlyphAtlas.cpp ${GLYPH_ATLAS_SOURCE})
target_link_libraries(steeldune_text PUBLIC steeldune_engine)

# The store on the browser's localStorage, behind PrefStore's one interface.
add_library(steeldune_store STATIC src/platform/store/PrefStoreValues.cpp src/platform/store/PrefStoreWeb.cpp)
target_include_directories(steeldune_store PUBLIC src)

file(GLOB GAME_SOURCES CONFIGURE_DEPENDS
  src/platform/sdk/*.cpp src/platform/kits/*.cpp
  src/state/*.cpp src/missions/*.cpp src/frontend/*.cpp src/onfoot/*.cpp src/ads/*.cpp src/game/*.cpp)
add_library(steeldune_game STATIC ${GAME_SOURCES})
target_link_libraries(steeldune_game PUBLIC steeldune_engine steeldune_store)

# The runner, the bot and the key map; the command line (CLI11) is the desktop's.
file(GLOB APP_LIB_SOURCES CONFIGURE_DEPENDS src/app/*.cpp)
list(FILTER APP_LIB_SOURCES EXCLUDE REGEX ".*/(main|CommandLine)\\.cpp$")
add_library(steeldune_app STATIC ${APP_LIB_SOURCES})
target_link_libraries(steeldune_app PUBLIC steeldune_game)
target_compile_definitions(steeldune_app PRIVATE STEELDUNE_SOURCE_DIR="/")

file(GLOB RENDER_SOURCES CONFIGURE_DEPENDS src/platform/render/*.cpp)
list(FILTER RENDER_SOURCES EXCLUDE REGEX ".*/GlyphAtlas\\.cpp$")
add_library(steeldune_render STATIC ${RENDER_SOURCES})
target_link_libraries(steeldune_render PUBLIC steeldune_game steeldune_text)

set(WEB_SITE ${CMAKE_BINARY_DIR}/site)
file(GLOB WEB_BACKEND_SOURCES CONFIGURE_DEPENDS src/app/web/*.cpp)
add_executable(steeldune ${WEB_BACKEND_SOURCES})
target_link_libraries(steeldune PRIVATE steeldune_app steeldune_render)
set_target_properties(steeldune PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${WEB_SITE} SUFFIX ".js")
file(GLOB SCENE_FILES CONFIGURE_DEPENDS scenes/*.json)
set_property(TARGET steeldune APPEND PROPERTY LINK_DEPENDS ${SCENE_FILES})
# The main loop yields to the browser between frames of a script (Asyncify), so a runner script
# plays against the live page as it does against the desktop window. Only the functions that are on
# the stack while a script waits are rewritten for it: main, the runner's command loop and frames,
# the commands' run functions, and the host's frame and screenshot, which sleep. Left to itself,
# Asyncify assumes every indirect call may sleep and rewrites most of the program (1.8 MB more).
# A new way to wait belongs to one of these (a command waits through Runner::Frames).
set(WEB_ASYNCIFY_ONLY
  main app::Runner::Run* app::Runner::Frames* app::commands::Run* *WebHost::Frame* *WebHost::Screenshot*)
list(JOIN WEB_ASYNCIFY_ONLY "," WEB_ASYNCIFY_ONLY)
target_link_options(steeldune PRIVATE
  -sENVIRONMENT=web -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sALLOW_MEMORY_GROWTH=1
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=131072 "-sASYNCIFY_ONLY=[${WEB_ASYNCIFY_ONLY}]"
  -sEXPORTED_RUNTIME_METHODS=FS,callMain,ccall,allocateUTF8 -sEXPORTED_FUNCTIONS=_main,_malloc,_free -sINVOKE_RUN=0 -sEXIT_RUNTIME=0
  --preload-file ${CMAKE_SOURCE_DIR}/scenes@/scenes)

file(GLOB WEB_PAGE_FILES CONFIGURE_DEPENDS web/*)
add_custom_target(web_page ALL
  COMMAND ${CMAKE_COMMAND} -E make_directory ${WEB_SITE}
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${WEB_PAGE_FILES} ${WEB_SITE}
  DEPENDS ${WEB_PAGE_FILES}
  COMMENT "Copying the page")

# The store's tests in the browser (tests/web/PrefStoreWebTest.cpp) and the backend's
# (WebBackendTest.cpp), on GoogleTest built here from
# Debian's sources; tests/web/units.html runs them, served from ${CMAKE_BINARY_DIR}/web-tests.
if(STEELDUNE_TESTS)
  set(GTEST_SOURCE /usr/src/googletest/googletest)
  if(NOT EXISTS ${GTEST_SOURCE}/src/gtest-all.cc)
    message(FATAL_ERROR "GoogleTest's sources are missing: install the Debian package googletest (libgtest-dev)")
  endif()
  add_library(web_gtest STATIC ${GTEST_SOURCE}/src/gtest-all.cc ${GTEST_SOURCE}/src/gtest_main.cc)
  target_include_directories(web_gtest SYSTEM PUBLIC ${GTEST_SOURCE}/include PRIVATE ${GTEST_SOURCE})
  target_compile_definitions(web_gtest PUBLIC GTEST_HAS_PTHREAD=0)
  add_executable(steeldune_web_tests tests/web/PrefStoreWebTest.cpp tests/web/WebBackendTest.cpp
    tests/support/AllocationCounter.cpp src/app/web/WebBackend.cpp src/app/web/WebSound.cpp)
  target_include_directories(steeldune_web_tests PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(steeldune_web_tests PRIVATE steeldune_app steeldune_render web_gtest)
  set_target_properties(steeldune_web_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/web-tests SUFFIX ".js")
  target_link_options(steeldune_web_tests PRIVATE -sENVIRONMENT=web -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1
    -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sEXPORTED_RUNTIME_METHODS=allocateUTF8)
endif()
