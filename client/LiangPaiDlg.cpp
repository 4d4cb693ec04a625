/*
 * Offers the special cards as buttons and turns a click into an exposure request sent through the
 * table view. One exposure index, 0 to 3, ties together the card table, the button positions, the
 * command ids and the enable bits. The enabled state of the buttons is the only record of which
 * cards may still be exposed: EnableCards sets it, and a decline reads it back to list the cards.
 * A click sends the request but does not close the bar.
 */
#include "client/LiangPaiDlg.h"

#include <QPushButton>

#include "client/TableView.h"
#include "controls/SysColours.h"
#include "framework/RoomState.h"
#include "platform/gui/Dc.h"
#include "rules/GameMessages.h"

namespace msg = rules::msg;

namespace
{

constexpr int kSpecialCards[4] = {49, 9, 21, 38}; // by exposure index
// Exposure indices in the order a decline lists them, not card codes.
constexpr int kDeclineOrder[4] = {3, 0, 1, 2};
constexpr int kButtonX[5] = {7, 40, 73, 106, 139};
constexpr COLORREF kPictureKey = RGB(255, 255, 255);

} // namespace

namespace client
{

std::vector<std::uint8_t> ExposeRequestBody(const fw::RoomState& room, std::span<const int> cards,
                                            bool shown)
{
    std::vector<std::uint8_t> body(msg::Expose::kSize, 0);
    msg::PutI32(body, msg::Place::kUser, room.GetUserId());
    msg::PutI32(body, msg::Place::kRoom, room.GetRoomId());
    msg::PutI32(body, msg::Place::kTable, room.GetTableNo());
    msg::PutI32(body, msg::Place::kChair, room.GetMyChair());
    // Cards beyond the maximum are dropped, and the count written below is the capped one, so it
    // matches the cards in the body.
    const std::size_t n = std::min<std::size_t>(cards.size(), msg::Expose::kMaxCards);
    for (std::size_t i = 0; i < n; ++i)
        msg::PutI32(body, msg::Expose::kCards + 4 * i, cards[i]);
    msg::PutI32(body, msg::Expose::kShown, shown ? 1 : 0);
    msg::PutI32(body, msg::Expose::kCount, static_cast<int>(n));
    return body;
}

// Bits 9 (indices 0 and 3) give {38, 49}, since index 3 is visited first. Bits above the fourth
// are ignored.
std::vector<int> DeclinedCards(int enabledBits)
{
    std::vector<int> out;
    for (const int index : kDeclineOrder)
        if (enabledBits & (1 << index))
            out.push_back(kSpecialCards[index]);
    return out;
}

} // namespace client

CLiangPaiDlg::CLiangPaiDlg(CTableView& table, const std::string& skinDir)
    : plat::Dialog(&table)
    , m_table(table)
{
    // A child of the table, placed in its coordinates, so it moves and shows with it.
    setWindowFlag(Qt::Dialog, false);
    m_picture.LoadFile(skinDir + "liangpai.png");
    // The disabled cards are dimmed; the picture shows through the others.
    const QString style =
        QStringLiteral("QPushButton { background: transparent; border: none; }"
                       "QPushButton:hover { border: 1px solid #ffe060; }"
                       "QPushButton:disabled { background: rgba(40, 40, 40, 150); }");
    for (int i = 0; i < 5; ++i) {
        auto* b = new QPushButton(this);
        b->setStyleSheet(style);
        b->setGeometry(kButtonX[i], 3, 32, 24);
        // Clicking a button leaves the keyboard focus where it was.
        b->setFocusPolicy(Qt::NoFocus);
        // Ids follow the array position, which lets CardButton and OnCommand get back to the index
        // by subtracting kIdFirst.
        plat::BindCommandButton(b, kIdFirst + i, this);
        m_buttons[i] = b;
    }
}

CLiangPaiDlg::~CLiangPaiDlg() = default;

void CLiangPaiDlg::Open(int w, int h)
{
    // Centred, with its top 230 above the table's lower edge: a table of 800 x 600 puts it at 311,
    // 370.
    setGeometry((w - kWidth) / 2, h - 230, kWidth, kHeight);
    // Must be the colour OnDraw fills the background with, or the area around the picture would
    // not drop out.
    SetTransparentKey(ctl::GetSysColor(ctl::COLOR_BTNFACE));
    for (QPushButton* b : m_buttons)
        b->show();
    show();
    raise();
    PaintNow();
}

void CLiangPaiDlg::EnableCards(int bits)
{
    for (int i = 0; i < 4; ++i)
        m_buttons[i]->setEnabled((bits & (1 << i)) != 0);
    m_buttons[4]->setEnabled(true);
}

// Qt reports a child of a disabled widget as disabled, so this gives 0 while the bar itself is
// disabled.
int CLiangPaiDlg::EnabledCards() const
{
    int bits = 0;
    for (int i = 0; i < 4; ++i)
        bits |= m_buttons[i]->isEnabled() ? 1 << i : 0;
    return bits;
}

QPushButton* CLiangPaiDlg::CardButton(int id) const
{
    return id >= kIdFirst && id <= kIdNone ? m_buttons[id - kIdFirst] : nullptr;
}

void CLiangPaiDlg::OnDraw(plat::Dc& dc, const RECT& dirty)
{
    dc.FillSolidRect(dirty, ctl::GetSysColor(ctl::COLOR_BTNFACE));
    if (!m_picture.IsNull())
        dc.KeyedBlt(0, 0, kWidth, kHeight, m_picture.ToBitmap(kPictureKey), 0, 0, kPictureKey);
}

bool CLiangPaiDlg::OnCommand(int id, UINT code, LPARAM control)
{
    if (id >= kIdFirst && id < kIdNone) {
        const int card = kSpecialCards[id - kIdFirst];
        // The span points at a local variable, so SendExpose must be done with it when it returns.
        m_table.SendExpose(std::span<const int>(&card, 1), true);
        return true;
    }
    if (id == kIdNone) {
        // Read from the buttons at the moment of the click, so cards disabled earlier are left
        // out.
        const std::vector<int> cards = client::DeclinedCards(EnabledCards());
        m_table.SendExpose(cards, false);
        return true;
    }
    return plat::Dialog::OnCommand(id, code, control);
}
