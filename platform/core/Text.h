#pragma once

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

} // namespace plat
