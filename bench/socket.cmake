ruvo_add_bench(Socket LIBS net)
