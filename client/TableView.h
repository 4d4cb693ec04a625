#pragma once

#include "client/ClientViews.h"
#include "framework/GameTableView.h"

// The game's table: the left pane of the main window.
class CTableView : public CGameTableView, public client::TableViewSink
{
public:
    explicit CTableView(QWidget* parent = nullptr);
    ~CTableView() override;

    virtual void OnInitialUpdate();
    // At start and after every skin change.
    void LoadSkinImages();
    // Whether the own (or watched) hand still holds cards.
    bool OwnHandHasCards() const;

    int GetViewWidth() const override { return GetClientWidth(); }
    int GetViewHeight() const override { return GetClientHeight(); }
};
