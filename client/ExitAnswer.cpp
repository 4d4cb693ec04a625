/*
 * Sends the player's answer to an exit request and, if a chat pane exists, echoes it there as one
 * coloured line. The names pass through ChatName before they reach the formatter.
 */
#include "client/ExitAnswer.h"

#include <cstdio>

#include "client/ClientViews.h"
#include "client/GameChatLines.h"
#include "client/GameSender.h"
#include "framework/RoomState.h"

namespace client
{

std::string ExitReplyLine(const std::string& answerer, int agree, const std::string& requester)
{
    char line[512];
    // Any nonzero agree reads as consent. snprintf cuts an overlong line at 511 bytes and still
    // terminates it.
    std::snprintf(line, sizeof line, " <c=%d>%s%s%s的退出请求 \r\n", kChatNoticeColour,
                  answerer.c_str(), agree != 0 ? "答应" : "拒绝", requester.c_str());
    return line;
}

bool AnswerExitRequest(CGameSender& sender, ClientHost& host, int requester, int agree)
{
    if (!sender.SendExitReply(requester, agree))
        return false;
    const fw::RoomState& room = host.GameRoom();
    if (host.HasChatPane())
        host.AppendChatText(ExitReplyLine(ChatName(room.GetPlayerName(room.GetUserId())), agree,
                                          ChatName(room.GetPlayerName(requester))));
    return true;
}

} // namespace client
