#pragma once

#include "platform/gui/Dialog.h"

// Asked before leaving a running game: leave by force, or ask the others to let the player go.
// IDOK: leave by force; IDCANCEL: stay.
class CExitRequestDlg : public plat::Dialog
{
public:
    explicit CExitRequestDlg(QWidget* parent = nullptr);
    ~CExitRequestDlg() override;
};
