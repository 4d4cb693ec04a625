ruvo_add_fuzz(OxtReceive LIBS net)
