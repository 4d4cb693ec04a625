# Start-up and memory of the client against a minimal Qt Widgets window, on an Xvfb of its own.
# A plain program, not Google Benchmark: its figures are ratios between sets of launches.
find_package(Qt6 REQUIRED COMPONENTS Widgets)
find_package(PkgConfig REQUIRED)
pkg_check_modules(XCB REQUIRED IMPORTED_TARGET xcb)
find_package(ALSA REQUIRED)
add_executable(bench_MinimalWindow ${CMAKE_CURRENT_SOURCE_DIR}/MinimalWindow.cpp)
target_link_libraries(bench_MinimalWindow PRIVATE Qt6::Widgets)
# The same window loading the outside libraries the client links, though it calls none of them:
# the share of the client's start-up and memory that its library set costs before any code runs.
add_executable(bench_MinimalWindowLinked ${CMAKE_CURRENT_SOURCE_DIR}/MinimalWindow.cpp)
target_link_libraries(bench_MinimalWindowLinked PRIVATE Qt6::Widgets -Wl,--no-as-needed
    OpenSSL::Crypto PNG::PNG ALSA::ALSA ZLIB::ZLIB -Wl,--as-needed)
add_executable(bench_Startup ${CMAKE_CURRENT_SOURCE_DIR}/StartupBench.cpp)
target_link_libraries(bench_Startup PRIVATE net platform_core PkgConfig::XCB)
target_compile_definitions(bench_Startup PRIVATE
    STANDIN_SERVER="$<TARGET_FILE:standin-server>" STANDIN_HALL="$<TARGET_FILE:standin-hall>"
    RUVO_CLIENT="$<TARGET_FILE:ruvo>" MINIMAL_WINDOW="$<TARGET_FILE:bench_MinimalWindow>"
    MINIMAL_WINDOW_LINKED="$<TARGET_FILE:bench_MinimalWindowLinked>"
    RUVO_CARDRES_FILE="$<TARGET_FILE:cardres>")
add_dependencies(bench_Startup standin-server standin-hall ruvo cardres bench_MinimalWindow
    bench_MinimalWindowLinked)
