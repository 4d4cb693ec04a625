# A window's own message behind a flood into its queue from another thread.
ruvo_add_bench(Flood LIBS platform_core)
