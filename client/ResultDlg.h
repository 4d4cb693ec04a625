#pragma once

#include <string>

#include <QPoint>

#include "client/ResultLayout.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/Dialog.h"
#include "platform/gui/Font.h"
#include "platform/gui/PngImage.h"

class CTableView;
class QPushButton;

// The result of a deal over the table's centre: a shaped modeless window on result.bmp with each
// seat's points and score change and the badge of a chair that took everything. OK prepares the
// table for the next deal; the table view owns the window.
class CResultDlg : public plat::Dialog
{
public:
    static constexpr int kIdOk = 1039;
    static constexpr int kWidth = 250;

    CResultDlg(CTableView& table, const std::string& skinDir, client::ResultLayout layout);
    ~CResultDlg() override;

    // Centred on a table of w x h, and shown.
    void Open(int w, int h);
    const client::ResultLayout& Layout() const { return m_layout; }
    QPushButton* OkButton() const { return m_ok; }

protected:
    void OnDraw(plat::Dc& dc, const RECT& dirty) override;
    bool OnCommand(int id, UINT code, LPARAM control) override;
    void OnOK() override;
    void OnCancel() override {}
    void OnLButtonDown(UINT flags, POINT point) override;
    void OnMouseMove(UINT flags, POINT point) override;
    void OnLButtonUp(UINT flags, POINT point) override;

private:
    // The texts and the badge onto a copy of the background picture.
    void DrawResult(plat::Dc& dc) const;
    // A seat name (GBK) as shown, cut to the name column.
    std::string Elided(const std::string& gbk) const;

    CTableView& m_table;
    client::ResultLayout m_layout;
    plat::Font m_font;
    plat::Bitmap m_background;
    plat::PngImage m_allScoring;
    plat::PngImage m_allHearts;
    QPushButton* m_ok = nullptr;
    QPoint m_dragFrom;
    bool m_dragging = false;
};
