# The web build (scripts/web-build.sh; cmake --preset web): the same sources as the native build, compiled
# with emscripten into two programs for the page, which picks one when it loads: memodraw (wasm SIMD) and
# memodraw-nosimd (for browsers without SIMD). They share every object file except the per-pixel code (the
# renderer, textures, the drawing canvas and its check), which is compiled twice: with SIMD there the
# renderer's SSE2 kernels become wasm SIMD instructions through emscripten's SSE2 headers. The rest of the
# game gains nothing measurable from SIMD, and compiling it once halves the build.
set(CMAKE_CXX_FLAGS_RELEASE "-O3 -DNDEBUG")
set(CMAKE_C_FLAGS_RELEASE "-O3 -DNDEBUG")

set(PIXEL_REGEX "src/engine/render/|src/engine/Texture\\.cpp|src/game/core/")
foreach(layer ENGINE SERVICES GAME)
  set(${layer}_PIXEL_SOURCES ${${layer}_SOURCES})
  list(FILTER ${layer}_PIXEL_SOURCES INCLUDE REGEX "${PIXEL_REGEX}")
  list(FILTER ${layer}_SOURCES EXCLUDE REGEX "${PIXEL_REGEX}")
endforeach()

# Static libraries, as in the native build: a program takes only what it uses (wasm-ld finds symbols in
# them whatever their order).
memodraw_layer(engine_core engine ${ENGINE_SOURCES})
target_link_libraries(engine_core PUBLIC web_third_party)
memodraw_layer(services_core services ${SERVICES_SOURCES})
target_link_libraries(services_core PUBLIC engine_core)
memodraw_layer(game_core game ${GAME_SOURCES})
target_link_libraries(game_core PUBLIC services_core)
foreach(v simd plain)
  memodraw_layer(engine_pixels_${v} engine ${ENGINE_PIXEL_SOURCES})
  target_link_libraries(engine_pixels_${v} PUBLIC engine_core)
  memodraw_layer(game_pixels_${v} game ${GAME_PIXEL_SOURCES})
  target_link_libraries(game_pixels_${v} PUBLIC game_core engine_pixels_${v})
endforeach()
# -msse2 maps the renderer's SSE2 kernels onto wasm SIMD instructions.
target_compile_options(engine_pixels_simd PRIVATE -msimd128 -msse2)
target_compile_options(game_pixels_simd PRIVATE -msimd128 -msse2)

set(WEB_SOURCES ${CMAKE_SOURCE_DIR}/src/WebMain.cpp ${CMAKE_SOURCE_DIR}/src/RunnerOptions.cpp
  ${CMAKE_SOURCE_DIR}/src/engine/platform/Web.cpp ${CMAKE_SOURCE_DIR}/src/engine/platform/WebStoreBackend.cpp
  ${CMAKE_SOURCE_DIR}/src/engine/platform/AudioWeb.cpp)
set(WEB_LINK_OPTIONS
  -sENVIRONMENT=web
  -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=134217728
  -sFORCE_FILESYSTEM=1
  -sEXIT_RUNTIME=0
  "-sEXPORTED_FUNCTIONS=_main,_malloc,_free,_memodraw_web_pointer,_memodraw_web_frames,_memodraw_web_find,_memodraw_web_text,_memodraw_web_wake"
  "-sEXPORTED_RUNTIME_METHODS=ccall,UTF8ToString")
add_executable(memodraw ${WEB_SOURCES})
target_link_libraries(memodraw PRIVATE game_pixels_simd)
target_link_options(memodraw PRIVATE ${WEB_LINK_OPTIONS} -msimd128)
add_executable(memodraw-nosimd ${WEB_SOURCES})
target_link_libraries(memodraw-nosimd PRIVATE game_pixels_plain)
target_link_options(memodraw-nosimd PRIVATE ${WEB_LINK_OPTIONS})
set_target_properties(memodraw memodraw-nosimd PROPERTIES SUFFIX ".js")

# The render benchmark's core with its own timing loop, run under node (scripts/web-bench.sh).
set(BENCH_LINK_OPTIONS -sENVIRONMENT=node -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=268435456 -sNODERAWFS=1
  -sEXIT_RUNTIME=1)
foreach(v simd plain)
  set(t bench_render_${v})
  add_executable(${t} EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/bench/render/main.cpp
    ${CMAKE_SOURCE_DIR}/bench/render/RenderBenchScene.cpp)
  target_include_directories(${t} PRIVATE ${CMAKE_SOURCE_DIR}/bench/render)
  target_link_libraries(${t} PRIVATE game_pixels_${v})
  target_link_options(${t} PRIVATE ${BENCH_LINK_OPTIONS})
  set_target_properties(${t} PROPERTIES SUFFIX ".js")
endforeach()
target_link_options(bench_render_simd PRIVATE -msimd128)
