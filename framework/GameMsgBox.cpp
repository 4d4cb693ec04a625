/*
 * Turns one MsgBoxArgs into either box: the modal one lives on the stack and blocks until
 * answered, while the modeless one is left on the heap to delete itself.
 */
#include "framework/GameMsgBox.h"

#include "framework/GameMsgBoxDlg.h"
#include "framework/WebAddress.h"

namespace fw
{

int ShowMessageBoxModal(MsgBoxArgs& args, plat::WindowHandle owner)
{
    CGameMsgBoxModalDlg box;
    box.ApplyArgs(args);
    box.SetTextColour(0);
    const INT_PTR answer = box.Run(plat::Wnd::FromHandle(owner));
    args.seconds = box.GetCountdown();
    return answer == IDOK ? IDOK : IDCANCEL;
}

void ShowMessageBoxModeless(const MsgBoxArgs& args, plat::WindowHandle owner, UrlOpener opener)
{
    plat::Wnd* ownerWnd = plat::Wnd::FromHandle(owner);
    auto* box = new CGameMsgBoxDlg(ownerWnd);
    box->ApplyArgs(args);
    // ApplyArgs has already stored the zero or negative seconds, so this has to come after it.
    if (args.seconds <= 0)
        box->SetCountdown(10);
    // Only a web address is ever handed on to be opened.
    if (IsWebAddress(args.url))
        box->SetUrl(args.url, args.signFlag);
    box->SetUrlOpener(std::move(opener));
    box->Create(ownerWnd);
}

} // namespace fw
