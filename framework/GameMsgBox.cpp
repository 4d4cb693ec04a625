#include "framework/GameMsgBox.h"

namespace fw
{

int ShowMessageBoxModal(MsgBoxArgs& /*args*/, plat::WindowHandle /*owner*/)
{
    return 1;
}

void ShowMessageBoxModeless(const MsgBoxArgs& /*args*/, plat::WindowHandle /*owner*/,
                            UrlOpener /*opener*/)
{
}

} // namespace fw
