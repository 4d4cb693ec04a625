ruvo_add_fuzz(HallCommandLine LIBS framework)
ruvo_add_fuzz(RoomData LIBS framework)
ruvo_add_fuzz(HallPacket LIBS framework)
ruvo_add_fuzz(DeploymentSettings LIBS platform_core)
