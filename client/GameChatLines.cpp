/*
 * Builds chat lines as plain strings in which <c=n> starts a colour and <> ends it. The builders
 * insert names unchanged, so the caller must clean them with ChatName beforehand.
 */
#include "client/GameChatLines.h"

#include "framework/ChatLines.h"
#include "platform/core/Text.h"

namespace client
{

std::string ChatName(std::string_view gbk)
{
    return plat::GbkToUtf8(fw::chat::Plain(gbk));
}

std::string RoundHeaderLine(int dealNumber, int baseScore)
{
    // Deal 3 with base score 100 gives 【第3局】基础分<c=255>100<>分, with just the score coloured.
    return "【第" + std::to_string(dealNumber) + "局】基础分<c=255>" + std::to_string(baseScore) +
           "<>分\r\n";
}

std::string PlayerStartedLine(const std::string& fullName)
{
    return "<c=" + std::to_string(kChatGrey) + "> " + fullName + " 已经开始\r\n";
}

std::string CallResultLine(const std::string& caller, const std::string& banker)
{
    return " 叫主：<c=255>" + caller + "\r\n <>坐庄：<c=255>" + banker + "\r\n\r\n";
}

std::string SeeCardsLine(const std::string& decider, int allowed, const std::string& lookerOn)
{
    return " <c=" + std::to_string(kChatNoticeColour) + ">" + decider +
           (allowed != 0 ? "允许" : "禁止") + lookerOn + "看牌 \r\n";
}

} // namespace client
