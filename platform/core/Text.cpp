/*
 * Converts text between GBK and UTF-8 through iconv, replacing bytes it cannot convert, and takes
 * views of GBK text by length or up to a NUL. The views point into the caller's bytes and must not
 * outlive them.
 */
#include "platform/core/Text.h"

#include <cerrno>
#include <cstring>

#include <iconv.h>

namespace plat
{
namespace
{

class Converter
{
public:
    Converter(const char* to, const char* from)
        : m_cd(::iconv_open(to, from))
    {
    }
    ~Converter()
    {
        if (m_cd != reinterpret_cast<iconv_t>(-1))
            ::iconv_close(m_cd);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    std::string Convert(std::string_view in) const
    {
        std::string out;
        // A descriptor that could not be opened gives empty text, just as empty input does.
        if (m_cd == reinterpret_cast<iconv_t>(-1) || in.empty())
            return out;
        ::iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        char* src = const_cast<char*>(in.data());
        std::size_t srcLeft = in.size();
        char buffer[1024];
        while (srcLeft > 0) {
            char* dst = buffer;
            std::size_t dstLeft = sizeof buffer;
            const std::size_t rc = ::iconv(m_cd, &src, &srcLeft, &dst, &dstLeft);
            out.append(buffer, static_cast<std::size_t>(dst - buffer));
            if (rc == static_cast<std::size_t>(-1)) {
                // The buffer is full, but src and srcLeft have already moved on, so the next round
                // resumes there.
                if (errno == E2BIG)
                    continue;
                // Invalid or cut-off sequence: mark it and step over one byte.
                out += '?';
                // One byte at a time lets the text after a bad byte survive: 'A', 0xFF, 'B' in GBK
                // becomes "A?B".
                ++src;
                --srcLeft;
            }
        }
        return out;
    }

private:
    iconv_t m_cd;
};

} // namespace

// iconv descriptors are not safe to share between threads, so each thread keeps its own.
std::string GbkToUtf8(std::string_view gbk)
{
    thread_local Converter converter("UTF-8", "GBK");
    return converter.Convert(gbk);
}

std::string Utf8ToGbk(std::string_view utf8)
{
    thread_local Converter converter("GBK", "UTF-8");
    return converter.Convert(utf8);
}

std::string_view CutGbk(std::string_view gbk, std::size_t maxBytes)
{
    std::size_t end = 0;
    while (end < gbk.size()) {
        const auto lead = static_cast<unsigned char>(gbk[end]);
        const std::size_t width = (lead >= 0x81 && lead <= 0xFE) ? 2 : 1;
        // With 'A', 0xB0, 0xA1 and maxBytes 2 the pair would end at 3, so only "A" is kept. The
        // second test drops a lead byte whose partner is absent.
        if (end + width > maxBytes || end + width > gbk.size())
            break;
        end += width;
    }
    return gbk.substr(0, end);
}

std::string_view FieldText(const char* field, std::size_t size)
{
    return std::string_view(field, ::strnlen(field, size));
}

} // namespace plat
