# The native tests, in several programs so that a part of the suite can be built and run alone; each test
# carries its program's ctest label (ctest -L unit|runner|store|thread|alloc|layers|install|web):
#   unit_tests    everything else
#   engine_alone  the engine library linked alone (tests/layers/EngineAlone.cpp)
#   alloc_tests   steady frames allocate nothing (tests/alloc: replaces the global operator new)
#   runner_tests  tests that start the runner program (their sources name MEMODRAW_RUNNER)
#   store_tests   the store (tests/engine/Store*, FileLayer*)
#   thread_tests  with MEMODRAW_THREAD_TESTS: the tests that use threads (the store, the ads stand-in's
#                 worker thread), for the ThreadSanitizer build
find_package(GTest REQUIRED)
include(GoogleTest)

file(GLOB_RECURSE ALL_TEST_SOURCES CONFIGURE_DEPENDS tests/*.cpp)
list(FILTER ALL_TEST_SOURCES EXCLUDE REGEX "tests/layers/")
list(FILTER ALL_TEST_SOURCES EXCLUDE REGEX "tests/alloc/")
file(GLOB STORE_TEST_SOURCES CONFIGURE_DEPENDS tests/engine/Store*.cpp tests/engine/FileLayer*.cpp)
set(RUNNER_TEST_SOURCES)
foreach(f ${ALL_TEST_SOURCES})
  file(STRINGS ${f} uses_runner REGEX "MEMODRAW_RUNNER" LIMIT_COUNT 1)
  if(uses_runner)
    list(APPEND RUNNER_TEST_SOURCES ${f})
  endif()
endforeach()
set(UNIT_TEST_SOURCES ${ALL_TEST_SOURCES})
list(REMOVE_ITEM UNIT_TEST_SOURCES ${STORE_TEST_SOURCES} ${RUNNER_TEST_SOURCES})
set(THREAD_TEST_SOURCES ${STORE_TEST_SOURCES} ${CMAKE_SOURCE_DIR}/tests/services/ads/AdsStandInTest.cpp)

# Compiled alone (file-local names that clash with another test file's).
set_source_files_properties(
  tests/engine/render/FontTest.cpp
  tests/engine/render/UiRendererEffectsTest.cpp
  tests/engine/render/UiRendererHeadlessTest.cpp
  tests/engine/render/UiRendererTest.cpp
  tests/engine/render/UiRendererTextTest.cpp
  tests/game/round/RoundDemoTest.cpp
  tests/game/ui/ExtendedToggleTest.cpp
  tests/services/ads/AdsStandInTest.cpp
  tests/engine/render/ResampleCacheTest.cpp
  tests/game/round/RoundPhasesTest.cpp
  PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)

option(MEMODRAW_THREAD_TESTS "Also build thread_tests (the tests that use threads, for ThreadSanitizer)" OFF)

# ctest runs the programs a folder holds as they are: after `cmake --build DIR --target unit_tests` the other
# programs keep the code of their last build, and their tests would run it against today's scripts and
# assets (a sanitizer folder where only one program is rebuilt shows errors no current build has). So each
# program is brought up to date by a setup test before its own tests run (a check of well under a second
# when nothing changed), one build at a time.
function(memodraw_build_fixture target)
  add_test(NAME Build.${target}
    COMMAND ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --target ${target} --parallel 8)
  set_tests_properties(Build.${target} PROPERTIES
    FIXTURES_SETUP built_${target} RESOURCE_LOCK build_folder TIMEOUT 1800)
endfunction()
memodraw_build_fixture(memodraw)

function(memodraw_test_program name label)
  memodraw_build_fixture(${name})
  add_executable(${name} ${ARGN})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  # The headless front end, so that tests can take screenshots through it.
  target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/src/engine/platform/Headless.cpp)
  target_link_libraries(${name} PRIVATE game GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE
    MEMODRAW_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    MEMODRAW_ASSETS_DIR="${CMAKE_SOURCE_DIR}/assets")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300 LABELS ${label} FIXTURES_REQUIRED built_${name})
endfunction()

memodraw_test_program(unit_tests unit ${UNIT_TEST_SOURCES})
if(TARGET contenttool)
  add_dependencies(unit_tests contenttool)
  target_compile_definitions(unit_tests PRIVATE MEMODRAW_CONTENTTOOL="$<TARGET_FILE:contenttool>")
endif()
if(STORE_TEST_SOURCES)
  memodraw_test_program(store_tests store ${STORE_TEST_SOURCES})
endif()
if(RUNNER_TEST_SOURCES)
  memodraw_test_program(runner_tests runner ${RUNNER_TEST_SOURCES})
  target_compile_definitions(runner_tests PRIVATE MEMODRAW_RUNNER="$<TARGET_FILE:memodraw>")
  add_dependencies(runner_tests memodraw)
endif()
memodraw_test_program(alloc_tests alloc ${CMAKE_SOURCE_DIR}/tests/alloc/SteadyFramesTest.cpp)
target_link_options(alloc_tests PRIVATE -rdynamic) # names in the allocation trace
# Its scenes also run one after another in one process, as a player's session would: state one scene leaves
# behind must not trip the next.
add_test(NAME AllocTests.OneProcess COMMAND alloc_tests)
set_tests_properties(AllocTests.OneProcess PROPERTIES LABELS alloc TIMEOUT 300 FIXTURES_REQUIRED built_alloc_tests)
if(MEMODRAW_THREAD_TESTS)
  memodraw_test_program(thread_tests thread ${THREAD_TEST_SOURCES})
endif()

# The include roots hold: a header of a higher layer is not found from a lower one (and, as a control, the
# layer's own headers are). Each case compiles one line with the layer's include folders.
function(memodraw_layer_check name target probe expect_found)
  set(incs "$<TARGET_PROPERTY:${target},INTERFACE_INCLUDE_DIRECTORIES>")
  add_test(NAME Layers.${name}
    COMMAND ${CMAKE_CXX_COMPILER} -std=c++20 -fsyntax-only "-I$<JOIN:${incs},;-I>"
            ${CMAKE_SOURCE_DIR}/tests/layers/${probe}
    COMMAND_EXPAND_LISTS)
  if(expect_found)
    set_tests_properties(Layers.${name} PROPERTIES LABELS "unit;layers")
  else()
    set_tests_properties(Layers.${name} PROPERTIES LABELS "unit;layers"
      PASS_REGULAR_EXPRESSION "No such file or directory|file not found")
  endif()
endfunction()
memodraw_layer_check(TheEngineFindsItsOwnHeaders engine IncludesEngine.cpp TRUE)
memodraw_layer_check(TheEngineCannotIncludeTheGame engine IncludesGame.cpp FALSE)
memodraw_layer_check(TheEngineCannotIncludeTheServices engine IncludesServices.cpp FALSE)
memodraw_layer_check(TheServicesFindTheirOwnHeaders services IncludesServices.cpp TRUE)
memodraw_layer_check(TheServicesCannotIncludeTheGame services IncludesGame.cpp FALSE)
# The engine library links on its own: all of its objects, so that a symbol only a front end or the game
# defines fails this link, and the program then draws a frame and keeps a value in the store.
add_executable(engine_alone tests/layers/EngineAlone.cpp)
target_link_libraries(engine_alone PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,engine>")
add_test(NAME Layers.TheEngineLinksAlone COMMAND engine_alone)
set_tests_properties(Layers.TheEngineLinksAlone PROPERTIES LABELS "unit;layers")
# Includes that climb out of a layer by a relative path get past the roots; scripts/check-layers.sh finds
# them.
add_test(NAME Layers.NoRelativeUpwardIncludes COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/check-layers.sh)
set_tests_properties(Layers.NoRelativeUpwardIncludes PROPERTIES LABELS "unit;layers")

# The installed game plays a round from another working folder (bin/ and share/ in a temporary prefix).
add_test(NAME Install.TheInstalledGamePlaysARound
  COMMAND bash ${CMAKE_SOURCE_DIR}/tests/install/install-test.sh ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR})
set_tests_properties(Install.TheInstalledGamePlaysARound PROPERTIES LABELS "runner;install" TIMEOUT 300
  FIXTURES_REQUIRED built_memodraw)

if(MEMODRAW_WEB_TESTS)
  add_test(NAME Web.BrowserTests COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/web-test.sh
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
  set_tests_properties(Web.BrowserTests PROPERTIES LABELS web TIMEOUT 2400)
endif()
