#include "client/TableView.h"

CTableView::CTableView(QWidget* parent)
    : CGameTableView(parent)
{
}

CTableView::~CTableView() = default;

void CTableView::OnInitialUpdate() {}

void CTableView::LoadSkinImages() {}

bool CTableView::OwnHandHasCards() const
{
    return false;
}
