#include "client/GameChatLines.h"

#include <cstdio>

#include "framework/ChatLines.h"
#include "platform/core/Text.h"

namespace client
{
namespace
{

template <class... A> std::string Format(const char* format, A... args)
{
    const int n = std::snprintf(nullptr, 0, format, args...);
    std::string out(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
    std::snprintf(out.data(), out.size() + 1, format, args...);
    return out;
}

} // namespace

std::string ChatName(std::string_view gbk)
{
    return plat::GbkToUtf8(fw::chat::Plain(gbk));
}

std::string RoundHeaderLine(int dealNumber, int baseScore)
{
    return Format("【第%d局】基础分<c=255>%d<>分\r\n", dealNumber, baseScore);
}

std::string PlayerStartedLine(const std::string& fullName)
{
    return Format("<c=%d> %s 已经开始\r\n", kChatGrey, fullName.c_str());
}

std::string CallResultLine(const std::string& caller, const std::string& banker)
{
    return Format(" 叫主：<c=255>%s\r\n <>坐庄：<c=255>%s\r\n\r\n", caller.c_str(), banker.c_str());
}

std::string SeeCardsLine(const std::string& decider, int allowed, const std::string& lookerOn)
{
    return Format(" <c=%d>%s%s%s看牌 \r\n", kChatNoticeColour, decider.c_str(),
                  allowed != 0 ? "允许" : "禁止", lookerOn.c_str());
}

} // namespace client
