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

const plat::Bitmap* CTableView::SeatHeader(int, bool) const
{
    return nullptr;
}

const CCardArea* CTableView::Cards() const
{
    return nullptr;
}

std::string CTableView::SeatName(int) const
{
    return {};
}

void CTableView::SetTablePigHolder(int) {}

void CTableView::SetTableSheepHolder(int) {}

void CTableView::RedrawPigSheepMarks() {}
