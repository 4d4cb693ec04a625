#include "client/ExitRequestDlg.h"

CExitRequestDlg::CExitRequestDlg(QWidget* parent)
    : plat::Dialog(parent)
{
}

CExitRequestDlg::~CExitRequestDlg() = default;
