/*
 * Shows one player's record as a card of read-only fields with a portrait and two links, refresh
 * and close. The constructor lays out the controls once; SetPlayer then decodes a record, keeps
 * it, loads the portrait and fills the fields. Texts and controls meet only through their ids, so
 * a field needs the same id in kFields and in PlayerCardTexts. Refresh asks the hall about the
 * player kept last.
 */
#include "client/PlayerInfoDlg.h"

#include <cstdio>
#include <iterator>

#include <QLabel>
#include <QLineEdit>

#include "controls/LinkStatic.h"
#include "framework/GameApp.h"
#include "framework/Helpers.h"
#include "net/OxtLog.h"
#include "platform/core/ByteIo.h"
#include "platform/core/Text.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/Blit.h"
#include "platform/gui/Resources.h"
#include "platform/gui/SkinLib.h"
#include "platform/gui/Sound.h"

namespace
{

constexpr int kWidth = 160;
constexpr int kRowTop = 44;
constexpr int kRowStep = 21;
constexpr int kPortraitX = 10;
constexpr int kPortraitY = 4;
constexpr int kPortraitSide = 32;

// The labelled fields from the top, with their labels.
constexpr struct {
    int id;
    const char* label;
} kFields[] = {{1042, "昵称"},     {1043, "财富等级"}, {1044, "银子"},    {1047, "级别"},
               {1049, "积分"},     {1045, "经验"},     {1048, "断线率"},  {1046, "网速"},
               {1050, "赢"},       {1051, "输"},       {1052, "和"},      {1053, "胜率"},
               {1054, "我的好友"}, {1055, "不受欢迎"}, {1056, "正在旁观"}};
constexpr int kFieldCount = static_cast<int>(std::size(kFields));

std::string Field(const char* field, std::size_t size)
{
    // Record texts are GBK in fields of fixed size, while the controls are filled from UTF-8.
    return plat::GbkToUtf8(plat::FieldText(field, size));
}

std::string Format(const char* format, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string Int(int value)
{
    return std::to_string(value);
}

QImage Keyed(const QImage& image, COLORREF key)
{
    // The 32-bit format gives every pixel an alpha byte, so that writing 0 makes it fully
    // transparent. Only exact matches of the key vanish; near shades stay.
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    const QRgb k = plat::ToQRgb(key);
    for (int y = 0; y < out.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            if ((row[x] | 0xFF000000u) == k)
                row[x] = 0;
    }
    return out;
}

} // namespace

namespace client
{

// The rates are over the games played; counts from the hall that add up to none (or less) are
// taken as no games rather than divided by.
std::vector<PlayerCardText> PlayerCardTexts(const fw::PlayerRecord& r)
{
    // The first count is made a double so that the whole sum is done in floating point and cannot
    // overflow an int. With 30 won, 15 lost, 5 drawn and 2 drops, games is 50, the drop rate 4.00%
    // and the win rate 60.00%.
    const double games = static_cast<double>(r.won) + r.lost + r.drawn;
    const bool none = games <= 0;
    // The order is free, as SetPlayer finds each control by id and passes over an id that has no
    // edit box.
    return {
        {1040, Field(r.name, sizeof r.name)},
        {1042, Field(r.nickname, sizeof r.nickname)},
        {1043, fw::GetWealthTitle(r.silver)},
        {1044, Int(r.silver) + "两"},
        {1047, Field(r.titleText, sizeof r.titleText)},
        {1049, Int(r.points)},
        {1045, Int(r.minutesPlayed)},
        {1048, none ? "0.00%" : Format("%.2f%%", 100.0 * r.drops / games)},
        {1046, Int(r.netSpeed)},
        {1050, Int(r.won)},
        {1051, Int(r.lost)},
        {1052, Int(r.drawn)},
        {1053, none ? "100%" : Format("%.2f%%", 100.0 * r.won / games)},
        {1054, r.isFriend != 0 ? "是" : ""},
        {1055, r.isUnwelcome != 0 ? "是" : ""},
        {1056, Field(r.watching, sizeof r.watching)},
    };
}

} // namespace client

CPlayerInfoDlg::CPlayerInfoDlg(QWidget* parent)
    : plat::Dialog(parent)
{
    SetControlId(kFormId);
    setWindowTitle(QStringLiteral("详细信息"));
    // Positions in the constructor are 96-dpi pixels; horizontal and vertical values are scaled
    // separately.
    const auto scaled = [](QWidget* w, int x, int y, int cx, int cy) {
        w->setGeometry(DpiScaleX(x), DpiScaleY(y), DpiScaleX(cx), DpiScaleY(cy));
    };
    const auto edit = [this](int id) {
        auto* e = new QLineEdit(this);
        e->setReadOnly(true);
        plat::SetControlIdOf(e, id);
        return e;
    };
    auto* portrait = new QLabel(this); // the picture itself is drawn with the background
    plat::SetControlIdOf(portrait, kPortraitId);
    scaled(portrait, kPortraitX, kPortraitY, kPortraitSide, kPortraitSide);
    scaled(edit(kNameId), 48, 10, kWidth - 56, 20);
    for (int i = 0; i < kFieldCount; ++i) {
        // Rows run from y 44 for the first field to 338 for the fifteenth.
        const int y = kRowTop + kRowStep * i;
        auto* label = new QLabel(QString::fromUtf8(kFields[i].label), this);
        scaled(label, 8, y, 58, 19);
        scaled(edit(kFields[i].id), 66, y, kWidth - 74, 19);
    }
    // The links and the card's height follow from the number of fields: fifteen put the links at
    // 363 and make the card 389 high, so a new entry in kFields lengthens it by 21.
    const int linksY = kRowTop + kRowStep * kFieldCount + 4;
    scaled(new CLinkStatic(QStringLiteral("刷新"), this, kRefreshId), 40, linksY, 30, 16);
    scaled(new CLinkStatic(QStringLiteral("关闭"), this, kCloseId), 96, linksY, 30, 16);
    setFixedSize(DpiScaleX(kWidth), DpiScaleY(linksY + 26));
    skinppSetDialogEraseBkgnd(Handle(), 1);
}

CPlayerInfoDlg::~CPlayerInfoDlg() = default;

void CPlayerInfoDlg::SetPlayer(std::span<const std::uint8_t> record)
{
    plat::ByteReader in(record);
    fw::PlayerRecord player{};
    // A short or unreadable record is logged and dropped before anything is changed, so the card
    // goes on showing the previous player.
    if (record.size() < fw::PlayerRecord::kSize || !fw::PlayerRecord::Read(in, player)) {
        OxtLogWrite("player card: a record of %zu bytes refused", record.size());
        return;
    }
    // Kept beyond this call because OnRefresh needs the user id.
    m_player = player;
    LoadPortrait(m_player.portraitId);
    for (const client::PlayerCardText& t : client::PlayerCardTexts(m_player))
        if (auto* e = qobject_cast<QLineEdit*>(plat::FindControl(this, t.id)))
            e->setText(QString::fromStdString(t.text));
    Invalidate();
}

void CPlayerInfoDlg::LoadPortrait(int portraitId)
{
    // Portrait 12 is looked for as "12_0.bmp" in the portrait folder. Its mask colour is made
    // transparent; when the file cannot be loaded, the default icon is used without masking.
    const plat::Bitmap bitmap =
        plat::LoadBitmapFile(fw::GetPortraitDir() + std::to_string(portraitId) + "_0.bmp");
    if (!bitmap.IsNull()) {
        m_portrait = Keyed(bitmap.Image(), kPortraitMask);
        return;
    }
    const std::vector<std::uint8_t> icon =
        plat::ReadResource(plat::ResourceKind::Icon, kDefaultIcon);
    // Data that cannot be decoded gives a null image, which OnDraw skips.
    m_portrait = QImage::fromData(icon.data(), static_cast<int>(icon.size()));
}

void CPlayerInfoDlg::OnDraw(plat::Dc& dc, const RECT&)
{
    // White goes down first so that it shows through the portrait's transparent pixels. The whole
    // picture is fitted into the 32 x 32 square, whatever its own size.
    dc.FillSolidRect(ClientRect(), 0xFFFFFF);
    if (!m_portrait.isNull())
        dc.DrawImage(
            RECT{kPortraitX, kPortraitY, kPortraitX + kPortraitSide, kPortraitY + kPortraitSide},
            m_portrait, RECT{0, 0, m_portrait.width(), m_portrait.height()}, true);
}

bool CPlayerInfoDlg::OnCommand(int id, UINT code, LPARAM control)
{
    if (id == kCloseId) {
        OnClose();
        return true;
    }
    if (id == kRefreshId) {
        OnRefresh();
        return true;
    }
    return plat::Dialog::OnCommand(id, code, control);
}

void CPlayerInfoDlg::OnClose()
{
    // A widget that still held the mouse would go on receiving its input after the card has
    // closed.
    if (QWidget* grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
    PlayResSound(kClickSound);
    EndDialog(IDCANCEL);
}

void CPlayerInfoDlg::OnRefresh()
{
    if (QWidget* grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
    PlayResSound(kClickSound);
    const CGameApp* app = CGameApp::Get();
    // The request is posted, so the card does not wait for the hall. The main frame's handle goes
    // with it, beside the user id.
    if (app != nullptr)
        PostMessage(app->Room().GetHallWindow(), WM_HALL_USERINFO, app->MainFrameWindow(),
                    static_cast<LPARAM>(m_player.userId));
}
