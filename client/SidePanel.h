#pragma once

#include "client/ClientViews.h"
#include "framework/GameFormView.h"

// The taken scoring cards of each seat and the results list: the second pane of the right column.
class CTableView2 : public CGameFormView, public client::SidePanelSink
{
public:
    explicit CTableView2(QWidget* parent = nullptr);
    ~CTableView2() override;

    virtual void OnInitialUpdate();
    // The table view it reads headers, card pictures and names from; the frame sets it.
    void SetTable(client::SidePanelTable* table) { m_table = table; }

private:
    client::SidePanelTable* m_table = nullptr;
};
