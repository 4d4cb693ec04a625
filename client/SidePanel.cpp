#include "client/SidePanel.h"

CTableView2::CTableView2(QWidget* parent)
    : CGameFormView(parent)
{
}

CTableView2::~CTableView2() = default;

void CTableView2::OnInitialUpdate() {}
