ruvo_add_fuzz(ServerRequest LIBS standin_server)
ruvo_add_fuzz(GameReply LIBS framework)
