ruvo_add_fuzz(ServerNotify LIBS client)
