# The chat pane appending lines; its own main, for the QApplication around the runs.
add_executable(bench_ChatAppend ${CMAKE_CURRENT_SOURCE_DIR}/ChatAppendBench.cpp)
target_link_libraries(bench_ChatAppend PRIVATE framework benchmark::benchmark)
