#pragma once

#include "platform/gui/Wnd.h"

// The document and the view of the single-document layout. They carry nothing: the game's frame
// builds the panes itself.
class CGameDoc
{
public:
    virtual ~CGameDoc() = default;
    virtual BOOL OnNewDocument() { return TRUE; }
};

class CGameView : public plat::Wnd
{
public:
    using plat::Wnd::Wnd;

protected:
    void OnDraw(plat::Dc& /*dc*/, const RECT& /*dirty*/) override {}
};
