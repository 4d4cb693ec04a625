#pragma once

#include <string>
#include <string_view>

// The card game's own chat lines, as UTF-8 ChatMarkup. Every name that goes into a line passes
// through ChatName first: names come from the hall and the server, and a '<' or '>' in one would
// open or close a tag of its own.
namespace client
{

inline constexpr int kChatGrey = 8421504;
inline constexpr int kChatNoticeColour = 2906200;

// A GBK name as the chat shows it: UTF-8, without '<' and '>'.
std::string ChatName(std::string_view gbk);

// Names below are ChatName results.
std::string RoundHeaderLine(int dealNumber, int baseScore);
std::string PlayerStartedLine(const std::string& fullName);
std::string CallResultLine(const std::string& caller, const std::string& banker);
std::string SeeCardsLine(const std::string& decider, int allowed, const std::string& lookerOn);

} // namespace client
