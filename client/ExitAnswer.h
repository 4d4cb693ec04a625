#pragma once

#include <string>

class CGameSender;
namespace client
{
class ClientHost;

// The chat line of an answer to an exit request: names as UTF-8.
std::string ExitReplyLine(const std::string& answerer, int agree, const std::string& requester);

// The own answer to a player's exit request: sent first, and the chat line written only once it
// went out, so the chat never shows an answer the others did not get. False when not sent.
bool AnswerExitRequest(CGameSender& sender, ClientHost& host, int requester, int agree);

} // namespace client
