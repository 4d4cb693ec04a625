#pragma once

#include <string>

#include "client/ClientViews.h"
#include "framework/GameTableView.h"

// The game's table: the left pane of the main window.
class CTableView : public CGameTableView,
                   public client::TableViewSink,
                   public client::SidePanelTable
{
public:
    explicit CTableView(QWidget* parent = nullptr);
    ~CTableView() override;

    virtual void OnInitialUpdate();
    // At start and after every skin change.
    void LoadSkinImages();
    // Whether the own (or watched) hand still holds cards.
    bool OwnHandHasCards() const;

    // client::SidePanelTable
    const plat::Bitmap* SeatHeader(int viewPos, bool lit) const override;
    const CCardArea* Cards() const override;
    std::string SeatName(int viewPos) const override;
    void SetTablePigHolder(int viewPos) override;
    void SetTableSheepHolder(int viewPos) override;
    void RedrawPigSheepMarks() override;

    int GetViewWidth() const override { return GetClientWidth(); }
    int GetViewHeight() const override { return GetClientHeight(); }
};
