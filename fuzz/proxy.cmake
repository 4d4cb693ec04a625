ruvo_add_fuzz(ProxyReply LIBS net)
