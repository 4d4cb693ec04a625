ruvo_add_fuzz(ServerNotify LIBS client)
ruvo_add_fuzz(CardAreaRestore LIBS client)
