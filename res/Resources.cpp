// The numbered resources of this library are its Qt resource files; this unit gives the library
// one object so that it links, and keeps the ids header compiling on its own.
#include "res/resource.h"

static_assert(IDS_SOUND_MESSAGEBOX == 29014);
