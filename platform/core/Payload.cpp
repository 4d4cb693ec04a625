/*
 * Allocates message texts with new[] and releases them with delete[], so these blocks must not go
 * to FreePayload, which uses plain delete.
 */
#include "platform/core/Payload.h"

#include <algorithm>
#include <cstring>

namespace plat
{

char* NewTextPayload(std::string_view text, std::size_t minSize)
{
    const std::size_t size = std::max(text.size() + 1, minSize);
    char* copy = new char[size]();
    std::memcpy(copy, text.data(), text.size());
    return copy;
}

void FreeTextPayload(char* text)
{
    delete[] text;
}

void FreeWParamText(WPARAM w, LPARAM)
{
    FreeTextPayload(FromParam<char>(w));
}

} // namespace plat
