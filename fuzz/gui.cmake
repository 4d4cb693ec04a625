# Readers of outside bytes in the GUI layer: pictures, sounds and skin files. A small PNG may
# declare a picture of millions of pixels, which takes seconds to decode under the sanitizers;
# the skin reader loads the skin's pictures from its folder.
ruvo_add_fuzz(BmpReader LIBS platform_gui)
ruvo_add_fuzz(PngReader LIBS platform_gui TIMEOUT 10)
ruvo_add_fuzz(WavReader LIBS platform_gui)
ruvo_add_fuzz(SkinIni LIBS platform_gui TIMEOUT 5)
