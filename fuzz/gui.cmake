# Readers of outside bytes in the GUI layer: pictures, sounds and skin files.
ruvo_add_fuzz(BmpReader LIBS platform_gui)
ruvo_add_fuzz(PngReader LIBS platform_gui)
ruvo_add_fuzz(WavReader LIBS platform_gui)
ruvo_add_fuzz(SkinIni LIBS platform_gui)
