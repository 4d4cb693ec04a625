/*
 * Carries out the save and take transfers as fixed sequences of requests and boxes, and returns a
 * CofferStep telling the dialog what to do next. Both refuse an amount below 1 before anything is
 * sent. A save asks for confirmation and then makes one request; a take first queries the
 * protection, gets an answer if there is a challenge, and then makes its request. Each request is
 * framed by a status text that is hidden again before any result box opens.
 */
#include "framework/CofferFlow.h"

#include <array>
#include <cstdio>

#include "framework/CofferLogic.h"
#include "framework/GameConnection.h"
#include "platform/core/ByteIo.h"
#include "platform/gui/MessageBox.h"

namespace fw
{
namespace
{

constexpr DWORD kAfterRequestMs = 100;
constexpr char kNoAmountText[] = "请输入银子数额。";

// A failure must never show an empty box.
const std::string& FailureText(std::string& text)
{
    if (text.empty())
        text = "操作失败！";
    return text;
}

} // namespace

CofferStep RunCofferSave(CGameConnection& connection, CofferUi& ui, std::string_view name,
                         int amount)
{
    if (amount <= 0) {
        ui.Box(kNoAmountText, MB_OK | MB_ICONINFORMATION);
        return CofferStep::Refused;
    }
    char question[256];
    // The precision is needed because a string_view need not end in a zero. A long name cannot
    // overrun the buffer: snprintf cuts the question at 255 bytes.
    std::snprintf(question, sizeof question, "确定要从【%.*s】划出【%d两】银子到保险箱?",
                  static_cast<int>(name.size()), name.data(), amount);
    if (ui.Box(question, MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
        return CofferStep::Stay;
    ui.ShowStatus("正在存银子，请您稍候......", true);
    std::string text;
    const BOOL saved = connection.SaveSilver(text, amount);
    ui.ShowStatus("", false);
    ui.Pause(kAfterRequestMs);
    // A failed save keeps the dialog open with its amount, unlike a failed take, which ends it.
    if (saved == FALSE) {
        ui.Box(FailureText(text), MB_OK | MB_ICONINFORMATION);
        return CofferStep::Stay;
    }
    ui.Box("银子已经存入保险箱！", MB_OK | MB_ICONINFORMATION);
    return CofferStep::EndOk;
}

CofferStep RunCofferTake(CGameConnection& connection, CofferUi& ui, std::string_view name,
                         int amount, int userId)
{
    if (amount <= 0) {
        ui.Box(kNoAmountText, MB_OK | MB_ICONINFORMATION);
        return CofferStep::Refused;
    }
    // 1. The protection query; its record starts with our own user id.
    std::array<std::uint8_t, 24> challenge{};
    plat::PutU32LE(challenge.data(), static_cast<std::uint32_t>(userId));
    std::string text;
    int code = 0;
    ui.ShowStatus("正在查询保护密码，请稍等......", true);
    const BOOL queried = connection.QueryProtection(text, challenge, code);
    ui.ShowStatus("", false);
    ui.Pause(kAfterRequestMs);

    // 2. The answer: typed for a challenge, 0 when no protection password is set.
    int answer = 0;
    if (queried != FALSE) {
        // After the query, bytes 4 to 7 hold the challenge, low byte first. A value above 2^31-1
        // turns negative in the cast and is refused by ChallengeDigits.
        const auto value = static_cast<std::int32_t>(plat::GetU32LE(challenge.data() + 4));
        if (!ChallengeDigits(value)) {
            // The query itself succeeded, so its text is dropped and the box shows the general
            // failure text.
            text.clear();
            ui.Box(FailureText(text), MB_OK | MB_ICONINFORMATION);
            return CofferStep::Stay;
        }
        const std::optional<int> typed = ui.AskAnswer(value);
        // Leaving the answer box ends the attempt before any take request is sent.
        if (!typed)
            return CofferStep::Stay;
        answer = *typed;
    } else if (code != RC_NO_PROTECT_PWD) {
        ui.Box(FailureText(text), MB_OK | MB_ICONINFORMATION);
        return CofferStep::Stay;
    }

    // 3. The take itself; its outcome ends the box either way.
    ui.ShowStatus("正在取银子，请您稍等......", true);
    // Text left by the query, such as that of a reply without a protection password, must not
    // appear as the reason for a failed take.
    text.clear();
    const BOOL taken = connection.TakeSilver(text, amount, answer);
    ui.ShowStatus("", false);
    ui.Pause(kAfterRequestMs);
    if (taken != FALSE)
        text = "银子已经成功划入 " + std::string(name);
    ui.Box(taken != FALSE ? text : FailureText(text), MB_OK | MB_ICONINFORMATION);
    return taken != FALSE ? CofferStep::EndOk : CofferStep::EndCancel;
}

} // namespace fw
