#pragma once

#include "framework/GameFormView.h"

// The empty white pane (form 259) that stands in the chat pane's place when the chat pane could
// not be made.
class CChatView2 : public CGameFormView
{
public:
    explicit CChatView2(QWidget* parent = nullptr);
    ~CChatView2() override;

protected:
    void OnDraw(plat::Dc& dc, const RECT& dirty) override;
};
