ruvo_add_bench(PlayCheck LIBS rules)
