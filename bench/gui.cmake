# GUI layer: keyed copies and frame composition against memcpy.
ruvo_add_bench(KeyedCopy LIBS platform_gui)
