ruvo_add_fuzz(FrameCheck LIBS net)
ruvo_add_fuzz(JoinChunks LIBS net)
ruvo_add_fuzz(CodecDecode LIBS net)
