/*
 * Drives the settings dialog and the colour chooser through WM_COMMAND messages and direct check
 * box calls, with no user present. ScriptedSetDlg puts an answer set by the test in place of the
 * chooser, and the save callback only counts its calls. OK carries the two boxes into the settings
 * and saves once, while Cancel does neither.
 */
#include "client/GameSetDlg.h"

#include <gtest/gtest.h>

#include <QCheckBox>

#include "platform/core/MessageIds.h"
#include "platform/core/MessageQueue.h"
#include "platform/gui/Wnd.h"

namespace
{

// The dialog with the colour chooser's answer scripted.
class ScriptedSetDlg : public CGameSetDlg
{
public:
    using CGameSetDlg::CGameSetDlg;
    std::optional<COLORREF> answer;
    COLORREF offered = 0;

protected:
    bool ChooseColour(COLORREF& colour) override
    {
        // Noted before the answer is looked at, so a test sees the starting colour even when the
        // chooser is cancelled.
        offered = colour;
        if (!answer)
            return false;
        colour = *answer;
        return true;
    }
};

void Command(const plat::Wnd& w, int id)
{
    SendMessage(w.Handle(), WM_COMMAND, static_cast<WPARAM>(id), 0);
}

TEST(CGameSetDlg, OkStoresTheBoxesAtOnceAndLeavesTheColourToTheFrame)
{
    client::GameSettings app{0, 16512, 1};
    int saves = 0;
    ScriptedSetDlg dlg(app, app, [&] { ++saves; });
    auto* silence = static_cast<QCheckBox*>(plat::FindControl(&dlg, CGameSetDlg::kSilenceId));
    auto* reject = static_cast<QCheckBox*>(plat::FindControl(&dlg, CGameSetDlg::kRejectId));
    ASSERT_TRUE(silence && reject);
    EXPECT_FALSE(silence->isChecked());
    EXPECT_TRUE(reject->isChecked());

    // A cancelled chooser keeps the colour; a chosen one is the dialog's until the frame takes it.
    Command(dlg, CGameSetDlg::kBankerColorId);
    EXPECT_EQ(dlg.offered, 16512u);
    EXPECT_EQ(dlg.BankerColor(), 16512);
    dlg.answer = 0x00112233;
    Command(dlg, CGameSetDlg::kBankerColorId);
    EXPECT_EQ(dlg.BankerColor(), 0x00112233);

    silence->setChecked(true);
    reject->setChecked(false);
    Command(dlg, IDOK);
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(app.silence, 1);
    EXPECT_EQ(app.rejectKanPaiAsk, 0);
    // The dialog holds 0x00112233 by now, yet OK leaves the old colour in the settings.
    EXPECT_EQ(app.bankerColor, 16512);
    EXPECT_EQ(dlg.Silence(), 1);
}

TEST(CGameSetDlg, CancelChangesNothing)
{
    client::GameSettings app{1, 16512, 0};
    int saves = 0;
    ScriptedSetDlg dlg(app, app, [&] { ++saves; });
    static_cast<QCheckBox*>(plat::FindControl(&dlg, CGameSetDlg::kSilenceId))->setChecked(false);
    Command(dlg, IDCANCEL);
    EXPECT_EQ(saves, 0);
    EXPECT_EQ(app.silence, 1);
}

TEST(CColourChooser, RemembersItsCustomColoursBetweenOpenings)
{
    auto& custom = CGameSetDlg::CustomColours();
    {
        // The first chooser is destroyed before the second is made, so the colours can only
        // survive in the list that both are given.
        client::CColourChooser first(0x000000FF, custom);
        EXPECT_EQ(first.GetColour(), 0x000000FFu);
        first.Choose(0x00ABCDEF);
        first.AddCustom();
        first.Choose(0x00010203);
        first.AddCustom();
    }
    client::CColourChooser second(0, custom);
    EXPECT_EQ(CGameSetDlg::CustomColours()[0], 0x00ABCDEFu);
    EXPECT_EQ(CGameSetDlg::CustomColours()[1], 0x00010203u);
    // Clicking a custom colour chooses it.
    Command(second, 201);
    EXPECT_EQ(second.GetColour(), 0x00010203u);
}

} // namespace
