# The table view's full repaint and a card's flight step, offscreen; its own main, for the
# QApplication around the runs.
add_executable(bench_TableDraw ${CMAKE_CURRENT_SOURCE_DIR}/TableDrawBench.cpp)
target_link_libraries(bench_TableDraw PRIVATE client res benchmark::benchmark)
add_dependencies(bench_TableDraw cardres default_skin)
target_compile_definitions(bench_TableDraw PRIVATE RUVO_CARDRES_FILE="$<TARGET_FILE:cardres>"
    RUVO_SKIN_DIR="${RUVO_DEFAULT_SKIN_DIR}" RUVO_TEST_OUTPUT="${CMAKE_CURRENT_BINARY_DIR}")
