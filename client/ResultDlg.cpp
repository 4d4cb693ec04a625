/*
 * Shows the result of a round as a draggable child of the table view. The constructor fixes the
 * columns from the measured texts, Open places and shows the dialog, and OnOK closes it and resets
 * the table for a new game. Painting goes through a picture: DrawResult writes texts and badge
 * onto the background, then OnDraw copies it to the dialog, leaving out the badge band when there
 * is no badge.
 */
#include "client/ResultDlg.h"

#include <algorithm>

#include <QFontMetrics>
#include <QPushButton>

#include "client/TableView.h"
#include "controls/SysColours.h"
#include "platform/core/Text.h"
#include "platform/gui/Dc.h"

namespace
{

constexpr int kPictureH = 235;
constexpr int kRightMargin = 8;
constexpr int kBadgeTop = 50;
constexpr int kBadgeBottom = 95;
constexpr COLORREF kTextColour = 0x01FDE5;
constexpr COLORREF kPictureKey = RGB(255, 0, 255);

plat::Font ResultFont()
{
    plat::LogFont f = plat::DefaultGuiFont();
    f.height = -12;
    f.weight = 400;
    return plat::Font(f);
}

} // namespace

CResultDlg::CResultDlg(CTableView& table, const std::string& skinDir, client::ResultLayout layout)
    : plat::Dialog(&table)
    , m_table(table)
    , m_layout(std::move(layout))
    , m_font(ResultFont())
    , m_background(plat::LoadBitmapFile(skinDir + "result.bmp"))
{
    // The columns follow the texts as this font draws them.
    const QFontMetrics metrics(m_font.QtFont());
    // Texts are measured after the same GBK to UTF-8 conversion that DrawResult uses, so the
    // widths match what is drawn. m_font must be ready by now.
    client::PlaceResultColumns(
        m_layout,
        [&](const std::string& gbk) {
            return metrics.horizontalAdvance(QString::fromStdString(plat::GbkToUtf8(gbk)));
        },
        kWidth - kRightMargin);
    // A child of the table, placed in its coordinates, so it moves and shows with it.
    setWindowFlag(Qt::Dialog, false);
    m_allScoring.LoadFile(skinDir + "manguan.png");
    m_allHearts.LoadFile(skinDir + "manhong.png");
    m_ok = new QPushButton(QStringLiteral("确定"), this);
    plat::BindCommandButton(m_ok, kIdOk, this);
}

CResultDlg::~CResultDlg() = default;

void CResultDlg::Open(int w, int h)
{
    // The offsets are fixed, 117 being half of the picture's 235 rows, so the top stays the same
    // even when the layout is lower for want of a badge.
    setGeometry(w / 2 - 125, h / 2 - 117, kWidth, m_layout.height);
    const RECT& ok = m_layout.okButton;
    m_ok->setGeometry(ok.left, ok.top, ok.Width(), ok.Height());
    // The same colour that OnDraw fills with first, so whatever the picture leaves uncovered
    // counts as transparent.
    SetTransparentKey(ctl::GetSysColor(ctl::COLOR_BTNFACE));
    m_ok->show();
    show();
    raise();
    PaintNow();
}

bool CResultDlg::OnCommand(int id, UINT code, LPARAM control)
{
    if (id == kIdOk) {
        OnOK();
        return true;
    }
    return plat::Dialog::OnCommand(id, code, control);
}

void CResultDlg::OnOK()
{
    // Gone first, so the table's repaint shows the ready marks it held back.
    EndDialog(1);
    m_table.NewGameReset();
}

// Takes GBK and returns UTF-8 ready for TextOut. A nameWidth of 0 or less means no limit.
std::string CResultDlg::Elided(const std::string& gbk) const
{
    QString text = QString::fromStdString(plat::GbkToUtf8(gbk));
    const QFontMetrics metrics(m_font.QtFont());
    if (m_layout.nameWidth <= 0 || metrics.horizontalAdvance(text) <= m_layout.nameWidth)
        return text.toStdString();
    // The name is cut, its colon stays.
    const QString colon = text.endsWith(':') ? QStringLiteral(":") : QString();
    text.chop(colon.size());
    // The colon's width is set aside before cutting: with 80 pixels for the name and a colon of 4,
    // the name gets 76. Without a colon, nothing is chopped and the full width is used.
    const int room = m_layout.nameWidth - metrics.horizontalAdvance(colon);
    return (metrics.elidedText(text, Qt::ElideRight, room) + colon).toStdString();
}

void CResultDlg::OnLButtonDown(UINT flags, POINT point)
{
    // A press anywhere drags the dialog, over the table it stands on.
    m_dragFrom = QPoint(point.x, point.y);
    m_dragging = true;
    plat::Dialog::OnLButtonDown(flags, point);
}

void CResultDlg::OnMouseMove(UINT flags, POINT point)
{
    // The button state is tested as well as the flag, so a move without the button held does not
    // drag.
    if (m_dragging && (flags & plat::MK_LBUTTON) != 0 && parentWidget() != nullptr) {
        const QRect table = parentWidget()->rect();
        // The point is relative to the dialog, so the pressed spot stays under the cursor: a
        // dialog at x 100, pressed at 20 and now at 25, moves to 105.
        QPoint to = pos() + QPoint(point.x, point.y) - m_dragFrom;
        // std::clamp needs a lower bound no greater than the upper one; the inner max gives 0 when
        // the table is smaller than the dialog, which then stays at the edge.
        to.setX(std::clamp(to.x(), 0, std::max(0, table.width() - width())));
        to.setY(std::clamp(to.y(), 0, std::max(0, table.height() - height())));
        move(to);
    }
    plat::Dialog::OnMouseMove(flags, point);
}

void CResultDlg::OnLButtonUp(UINT flags, POINT point)
{
    if (m_dragging)
        for (int v = 0; v < 4; ++v) // a mark the dialog no longer cuts shows again
            m_table.SeatPanel().DrawReadyMark(v);
    m_dragging = false;
    plat::Dialog::OnLButtonUp(flags, point);
}

// Positions are those of the full picture, not of the dialog; without a badge, what stands at row
// 95 or below appears 45 pixels higher on the dialog. The OK button's rectangle is in dialog
// coordinates.
void CResultDlg::DrawResult(plat::Dc& dc) const
{
    dc.SelectFont(&m_font);
    dc.SetTextColor(kTextColour);
    dc.SetBkMode(plat::BkMode::Transparent);
    for (int v = 0; v < 4; ++v) {
        const client::ResultLine& line = m_layout.lines[v];
        const int y = m_layout.rowY[v];
        dc.TextOut(m_layout.nameX, y, Elided(line.name));
        dc.TextOut(m_layout.pointsX, y, plat::GbkToUtf8(line.points));
        dc.TextOut(m_layout.changeX, y, plat::GbkToUtf8(line.change));
    }
    if (m_layout.badge != client::ResultBadge::kNone) {
        dc.TextOut(m_layout.badgeNameAt.x, m_layout.badgeNameAt.y,
                   plat::GbkToUtf8(m_layout.badgeName));
        const plat::PngImage& badge =
            m_layout.badge == client::ResultBadge::kAllScoring ? m_allScoring : m_allHearts;
        badge.Draw(dc, m_layout.badgeRect, m_layout.badgeRect, true);
    }
    // Lets go of m_font, which the dc was given only by address.
    dc.SelectFont(nullptr);
}

void CResultDlg::OnDraw(plat::Dc& dc, const RECT& dirty)
{
    dc.FillSolidRect(dirty, ctl::GetSysColor(ctl::COLOR_BTNFACE));
    // Without a background file, a plain filled picture of the same size takes its place, so the
    // texts still have something to stand on.
    plat::Bitmap picture =
        m_background.IsNull() ? plat::Bitmap(kWidth, kPictureH, RGB(40, 90, 60)) : m_background;
    {
        // The inner block ends this Dc before the picture is read by KeyedBlt.
        plat::Dc pic(picture);
        DrawResult(pic);
    }
    if (m_layout.badge != client::ResultBadge::kNone) {
        dc.KeyedBlt(0, 0, kWidth, kPictureH, picture, 0, 0, kPictureKey);
        return;
    }
    dc.KeyedBlt(0, 0, kWidth, kBadgeTop, picture, 0, 0, kPictureKey);
    // Rows 50 to 94 are left out and the rest moves up to row 50: 50 + (235 - 95) = 190 rows are
    // drawn instead of 235.
    dc.KeyedBlt(0, kBadgeTop, kWidth, kPictureH - kBadgeBottom, picture, 0, kBadgeBottom,
                kPictureKey);
}
