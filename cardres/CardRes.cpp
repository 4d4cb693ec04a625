/*
 * Looks a picture up by id in the built-in table, scanning from the front so the first match wins;
 * either out pointer may be null.
 */
#include "cardres/CardPack.h"

// The pictures, written by tools/CardArt.cpp at build time.
extern const CardPackEntry kCardPack[];
extern const unsigned kCardPackCount;

extern "C" __attribute__((visibility("default"))) int
CardResFind(int id, const unsigned char** data, unsigned* size)
{
    for (unsigned i = 0; i < kCardPackCount; ++i) {
        if (kCardPack[i].id == id) {
            if (data)
                *data = kCardPack[i].data;
            if (size)
                *size = kCardPack[i].size;
            return 1;
        }
    }
    return 0;
}
