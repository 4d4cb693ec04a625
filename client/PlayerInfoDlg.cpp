#include "client/PlayerInfoDlg.h"

CPlayerInfoDlg::CPlayerInfoDlg(QWidget* parent)
    : plat::Dialog(parent)
{
}

CPlayerInfoDlg::~CPlayerInfoDlg() = default;

void CPlayerInfoDlg::SetPlayer(std::span<const std::uint8_t>) {}
