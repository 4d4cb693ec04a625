ruvo_add_bench(Load LIBS standin_server rules net platform_core)
target_compile_definitions(bench_Load PRIVATE STANDIN_SERVER="$<TARGET_FILE:standin-server>")
add_dependencies(bench_Load standin-server)
