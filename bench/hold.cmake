# One pass of the user-interface thread's held loop behind a queue of posts it may not take.
ruvo_add_bench(Hold LIBS platform_core)
