# The web build: the whole game as WebAssembly with Emscripten, drawn with WebGL 2, its sound
# on Emscripten's OpenAL, its saved values in IndexedDB, its assets in a preloaded data file.
# Configured with emcmake (scripts/web/build.sh); CAPE_WEB_DEPS is the prefix that
# scripts/web/deps.sh fills with Bullet and the header-only libraries.
set(CAPE_WEB_DEPS "" CACHE PATH "Prefix with the web build's libraries (scripts/web/deps.sh)")
if(NOT CAPE_WEB_DEPS OR NOT EXISTS "${CAPE_WEB_DEPS}/lib/libBulletDynamics.a")
  message(FATAL_ERROR "CAPE_WEB_DEPS must name the folder made by scripts/web/deps.sh")
endif()
set(CAPE_WEB_FONT_DIR "/usr/share/fonts/truetype/dejavu" CACHE PATH "DejaVu fonts packed with the assets")

# Desktop-only back ends (SDL window and devices, EGL offscreen context, SQLite store, desktop
# address opener, the command-line runner) give way to the files under platform/app/web and the
# __EMSCRIPTEN__ halves of the platform folders.
file(GLOB_RECURSE CAPE_PLATFORM_SOURCES CONFIGURE_DEPENDS platform/*.cpp)
list(FILTER CAPE_PLATFORM_SOURCES EXCLUDE REGEX
  "platform/(app/(main|Runner|RunnerRecording|Window|OpenUrl)|input/WindowInput|render/OffscreenContext|storage/PrefsStore)\\.cpp$|platform/app/web/")
add_library(cape_platform OBJECT ${CAPE_PLATFORM_SOURCES})
target_include_directories(cape_platform PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_include_directories(cape_platform SYSTEM PUBLIC
  ${CMAKE_CURRENT_SOURCE_DIR}/platform/app/web/include ${CAPE_WEB_DEPS}/include ${CAPE_WEB_DEPS}/include/bullet)
target_compile_definitions(cape_platform PUBLIC GLM_FORCE_RADIANS GLM_ENABLE_EXPERIMENTAL)
# The engine reports bad input by exceptions: they must work in the browser too.
target_compile_options(cape_platform PUBLIC -fexceptions)

add_library(cape_game OBJECT ${CAPE_GAME_SOURCES})
target_link_libraries(cape_game PUBLIC cape_platform)

file(GLOB CAPE_WEB_SOURCES CONFIGURE_DEPENDS platform/app/web/*.cpp)
add_executable(capecity ${CAPE_WEB_SOURCES})
target_link_libraries(capecity PRIVATE cape_game cape_platform
  ${CAPE_WEB_DEPS}/lib/libBulletDynamics.a ${CAPE_WEB_DEPS}/lib/libBulletCollision.a ${CAPE_WEB_DEPS}/lib/libLinearMath.a)
set_target_properties(capecity PROPERTIES SUFFIX ".html")
set(CAPE_WEB_DIR ${CMAKE_CURRENT_SOURCE_DIR}/platform/app/web)
target_link_options(capecity PRIVATE
  -fexceptions
  -sMAX_WEBGL_VERSION=2 -sMIN_WEBGL_VERSION=2
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864 -sTOTAL_STACK=1048576
  -sFORCE_FILESYSTEM=1 -sMINIFY_HTML=0
  -sEXPORTED_FUNCTIONS=_main,_cape_web_state,_cape_web_set_value,_cape_web_unlock
  -sEXPORTED_RUNTIME_METHODS=ccall,cwrap,UTF8ToString
  -lopenal -lidbfs.js -lhtml5
  "SHELL:--pre-js ${CAPE_WEB_DIR}/pre.js"
  "SHELL:--shell-file ${CAPE_WEB_DIR}/shell.html"
  # Repeated options are kept whole with SHELL: (CMake folds repeats otherwise).
  "SHELL:--preload-file ${CMAKE_CURRENT_SOURCE_DIR}/assets@/assets"
  "SHELL:--preload-file ${CAPE_WEB_FONT_DIR}/DejaVuSans.ttf@/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
  "SHELL:--preload-file ${CAPE_WEB_FONT_DIR}/DejaVuSans-Bold.ttf@/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf")
set_property(TARGET capecity APPEND PROPERTY LINK_DEPENDS ${CAPE_WEB_DIR}/pre.js ${CAPE_WEB_DIR}/shell.html)
