#pragma once

#include <cstring>
#include <string>
#include <string_view>

// Text on the wire, in the hall's records and in INI files is GBK; it becomes UTF-8 only to be
// shown or measured. Bytes that are not valid in the source encoding become '?', so outside text
// can never stop a conversion half-way.
namespace plat
{

std::string GbkToUtf8(std::string_view gbk);
std::string Utf8ToGbk(std::string_view utf8);

// The longest prefix of `gbk` of at most `maxBytes` bytes that ends on a character boundary
// (a lead byte 0x81-0xFE takes the byte after it).
std::string_view CutGbk(std::string_view gbk, std::size_t maxBytes);

// A fixed GBK text field as a string: up to its first NUL, or the whole field.
std::string_view FieldText(const char* field, std::size_t size);

// A GBK text into a fixed field, cut on a character boundary, the rest NUL.
template <std::size_t N> void CopyGbkField(char (&field)[N], std::string_view gbk)
{
    const std::string_view cut = CutGbk(gbk, N - 1);
    std::memset(field, 0, N);
    std::memcpy(field, cut.data(), cut.size());
}

} // namespace plat
