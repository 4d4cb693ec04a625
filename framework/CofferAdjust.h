#pragma once

#include <string>

class CGameConnection;

// The coffer menu's fixed amounts: the carried silver brought to a target by one save or one
// take, with the protection challenge before a take. Texts are UTF-8; the caption is GBK.
namespace fw
{

// What the adjustment shows and asks; the chat view implements it with the application's
// status text, a held pause, message boxes and the password dialog.
class CofferPrompts
{
public:
    virtual ~CofferPrompts() = default;
    virtual void ShowStatus(const std::string& text, bool show) = 0;
    virtual void Pause(int ms) = 0;
    virtual void Message(const std::string& text) = 0;
    // The typed answer to a challenge; false when the user gave none.
    virtual bool AskAnswer(int challenge, int& answer) = 0;
};

enum class AdjustResult {
    Equal,
    Saved,
    Taken,
    Cancelled, // the challenge was not answered
    Failed,    // a request failed; its text was shown
};

AdjustResult AdjustSilverTo(CGameConnection& connection, CofferPrompts& prompts, int carried,
                            int target, const std::string& captionGbk);

} // namespace fw
