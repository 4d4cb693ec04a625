ruvo_add_fuzz(ChatMarkup LIBS controls)
