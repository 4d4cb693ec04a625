ruvo_add_fuzz(GameRequest LIBS standin_server)
