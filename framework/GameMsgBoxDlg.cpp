/*
 * Builds the two count-down message boxes from Qt widgets and turns a click, a key or the end of
 * the count-down into OK or Cancel. The setters fill the state first; OnInitDialog then reads it
 * to create the controls, start the one-second timer, fit the layout to the text and place the
 * controls. The answer ends in the derived box's OnOK or OnCancel: the modal box leaves its loop
 * with the result, the modeless one destroys itself and has the main window closed. A text or
 * growth set after OnInitDialog no longer reaches the controls.
 */
#include "framework/GameMsgBoxDlg.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

#include "platform/core/MessageQueue.h"
#include "platform/gui/Keys.h"
#include "platform/gui/Sound.h"

namespace
{

// Makes a text with Windows line ends break the same way in the label and in the measuring:
// "a\r\nb" becomes "a\nb". A lone \r stays.
QString Shown(const std::string& utf8)
{
    QString text = QString::fromStdString(utf8);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

// QRect takes a width and a height where RECT holds the right and bottom edges: left 10 and right
// 110 become x 10, width 100.
QRect ToQRect(const RECT& r)
{
    return QRect(r.left, r.top, r.Width(), r.Height());
}

QStyle::StandardPixmap IconOf(fw::MsgBoxIcon icon)
{
    switch (icon) {
    case fw::MsgBoxIcon::Stop:
        return QStyle::SP_MessageBoxCritical;
    case fw::MsgBoxIcon::Question:
        return QStyle::SP_MessageBoxQuestion;
    case fw::MsgBoxIcon::Exclamation:
        return QStyle::SP_MessageBoxWarning;
    // Covers the information icon. None does not get here, since BuildControls asks for a pixmap
    // only when the style has an icon.
    default:
        return QStyle::SP_MessageBoxInformation;
    }
}

} // namespace

CGameMsgBoxBase::CGameMsgBoxBase(QWidget* parent)
    : plat::Dialog(parent)
{
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
}

CGameMsgBoxBase::~CGameMsgBoxBase() = default;

void CGameMsgBoxBase::SetButtonTexts(std::string ok, std::string cancel)
{
    m_okText = std::move(ok);
    m_cancelText = std::move(cancel);
}

// Copies what both boxes share and must run before OnInitDialog, which builds from it. The url and
// its flag are left out: the modeless box takes them through SetUrl.
void CGameMsgBoxBase::ApplyArgs(const fw::MsgBoxArgs& args)
{
    SetText(args.text);
    SetButtonTexts(args.okText, args.cancelText);
    SetCountdown(args.seconds);
    SetStyle(args.style);
    SetExtraHeight(args.extraHeight);
    SetExtraWidth(args.extraWidth);
    SetHideCancel(args.hideCancel);
    SetFocusOk(args.focusOk);
    SetTextColour(args.textColour);
    SetCaption(args.caption);
}

bool CGameMsgBoxBase::IsCancelEnabled() const
{
    return fw::StyleAllowsCancel(m_style);
}

bool CGameMsgBoxBase::PreTranslateMessage(const MSG& msg)
{
    // Caught before the focused control sees the key, so Space answers OK even with the focus on
    // Cancel.
    if (msg.message == WM_KEYDOWN && (msg.wParam == VK_RETURN || msg.wParam == VK_SPACE)) {
        SendMessage(Handle(), WM_COMMAND, plat::MakeCommandParam(IDOK, plat::BN_CLICKED), 0);
        return true;
    }
    return plat::Dialog::PreTranslateMessage(msg);
}

BOOL CGameMsgBoxBase::OnInitDialog()
{
    // 1-3: caption, controls, icon by style, texts.
    setWindowTitle(QString::fromStdString(m_caption));
    // The base layout has to stand before BuildControls, which sizes the icon from it;
    // DisableClose in turn needs the Cancel button that BuildControls makes.
    m_layout = fw::BaseMsgBoxLayout();
    BuildControls();
    if (!IsCancelEnabled())
        DisableClose();
    // 4: the count-down.
    m_timer = SetTimer(kCountdownTimer, 1000);
    m_countLabel->setText(QString::number(m_countdown.Seconds()));
    // 5: the size for the text.
    MeasureText();
    // MeasureText left the growth in m_extraHeight and m_extraWidth. These three steps work it
    // into m_layout, so PlaceControls has to come after them.
    GrowHeight();
    GrowWidth();
    HideCancel();
    PlaceControls();
    // 6-7.
    if (m_focusOk)
        m_ok->setFocus();
    PlayResSound(kMsgBoxSound);
    return TRUE;
}

void CGameMsgBoxBase::BuildControls()
{
    m_textLabel = new QLabel(Shown(m_text), this);
    m_textLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_textLabel->setWordWrap(false);
    QPalette palette = m_textLabel->palette();
    palette.setColor(QPalette::WindowText, QColor(GetRValue(m_textColour), GetGValue(m_textColour),
                                                  GetBValue(m_textColour)));
    m_textLabel->setPalette(palette);
    plat::SetControlIdOf(m_textLabel, IDC_MSGBOX_TEXT);

    // The label is made without an icon too, because PlaceControls places it in either case.
    m_iconLabel = new QLabel(this);
    plat::SetControlIdOf(m_iconLabel, IDC_MSGBOX_ICON);
    if (const fw::MsgBoxIcon icon = fw::StyleIcon(m_style); icon != fw::MsgBoxIcon::None) {
        const int side = m_layout.icon.Width();
        m_iconLabel->setPixmap(style()->standardIcon(IconOf(icon)).pixmap(side, side));
    }

    m_countLabel = new QLabel(this);
    plat::SetControlIdOf(m_countLabel, IDC_MSGBOX_COUNTDOWN);

    m_ok = new QPushButton(m_okText.empty() ? QStringLiteral("确定") : Shown(m_okText), this);
    m_cancel =
        new QPushButton(m_cancelText.empty() ? QStringLiteral("取消") : Shown(m_cancelText), this);
    plat::BindCommandButton(m_ok, IDOK, this);
    plat::BindCommandButton(m_cancel, IDCANCEL, this);
    m_ok->setDefault(true);
}

// Has to run before the box is shown, as Qt hides a visible window whose flags change.
void CGameMsgBoxBase::DisableClose()
{
    m_cancel->setEnabled(false);
    setWindowFlag(Qt::WindowCloseButtonHint, false);
}

void CGameMsgBoxBase::MeasureText()
{
    // The box grows to its text: wider for its widest line as far as the screen allows, then
    // taller for its lines, wrapped only where the screen is too narrow.
    const QFontMetrics metrics(m_textLabel->font());
    const QString& text = m_textLabel->text();
    // Measured without wrapping, so this is the width of the longest line as the text itself
    // breaks.
    const int widest =
        metrics.boundingRect(QRect(0, 0, 1 << 16, 1 << 16), Qt::AlignLeft, text).width();
    const QScreen* screen = QApplication::primaryScreen();
    // The most the box may widen: a screen 1920 wide and a layout 300 wide give 1920 - 40 - 300 =
    // 1580. Without a screen the limit is 0.
    const int most = screen != nullptr
                         ? screen->availableGeometry().width() - kScreenMargin - m_layout.client.cx
                         : 0;
    const int extraWidth = fw::MeasureExtraWidth(widest, m_extraHeight, m_extraWidth, most);
    const int width = m_layout.text.Width() + extraWidth;
    // Growth given by the caller turns wrapping off. Otherwise the text wraps only when its
    // longest line is still wider than the widened label.
    const bool wrap = m_extraHeight == 0 && m_extraWidth == 0 && widest > width;
    m_textLabel->setWordWrap(wrap);
    const QRect needed = metrics.boundingRect(QRect(0, 0, width, 1 << 16),
                                              Qt::AlignLeft | (wrap ? Qt::TextWordWrap : 0), text);
    // The height has to be worked out from the caller's growth values, where 0 and 0 ask for
    // measuring, so m_extraWidth is overwritten only afterwards.
    m_extraHeight = fw::MeasureExtraHeight(needed.height(), m_extraHeight, m_extraWidth);
    m_extraWidth = extraWidth;
}

void CGameMsgBoxBase::CentreOver(const plat::Wnd* owner)
{
    // Over the main window, or the screen's work area without one; a window manager may still
    // place it, but a bare X server leaves it where we put it.
    const QScreen* screen = QApplication::primaryScreen();
    const QRect area = owner != nullptr    ? owner->frameGeometry()
                       : screen != nullptr ? screen->availableGeometry()
                                           : QRect();
    // Uses the final size, so PlaceControls must have run. Over an 800 x 600 owner at 0,0 the
    // centre is 399,299, which puts a 300 x 200 box at 249,199.
    move(area.center() - QPoint(width() / 2, height() / 2));
}

void CGameMsgBoxBase::GrowHeight()
{
    // The width is passed as 0 because GrowWidth adds it in a step of its own; giving both here
    // would widen the box twice.
    m_layout = fw::GrowMsgBoxLayout(m_layout, m_extraHeight, 0, false);
}

void CGameMsgBoxBase::GrowWidth()
{
    m_layout = fw::GrowMsgBoxLayout(m_layout, 0, m_extraWidth, false);
}

void CGameMsgBoxBase::HideCancel()
{
    if (!m_hideCancel)
        return;
    m_cancel->hide();
    m_layout = fw::GrowMsgBoxLayout(m_layout, 0, 0, true);
}

void CGameMsgBoxBase::PlaceControls()
{
    setFixedSize(m_layout.client.cx, m_layout.client.cy);
    m_textLabel->setGeometry(ToQRect(m_layout.text));
    m_iconLabel->setGeometry(ToQRect(m_layout.icon));
    m_countLabel->setGeometry(ToQRect(m_layout.countdown));
    m_ok->setGeometry(ToQRect(m_layout.ok));
    m_cancel->setGeometry(ToQRect(m_layout.cancel));
}

void CGameMsgBoxBase::OnTimer(UINT_PTR id)
{
    if (id != kCountdownTimer) {
        plat::Dialog::OnTimer(id);
        return;
    }
    // Tick is told whether Cancel is allowed, since OnCancel ignores the answer in a style without
    // it and the box would stay open.
    const bool cancelEnabled = IsCancelEnabled();
    const std::optional<fw::MsgBoxAnswer> answer = m_countdown.Tick(cancelEnabled);
    if (!answer)
        m_countLabel->setText(QString::number(m_countdown.Seconds()));
    else if (*answer == fw::MsgBoxAnswer::Cancel)
        OnCancel();
    else
        OnOK();
}

void CGameMsgBoxBase::OnDestroy()
{
    // The layer ends a window's direct children as windows of its own, which the box's plain
    // controls are not: they leave the box first, and go once control is back in the loop.
    StopCountdown();
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (dynamic_cast<plat::Wnd*>(child) != nullptr)
            continue;
        // Destruction can start inside a click on one of these buttons, and deleting the button at
        // once would pull it away from under its own signal.
        child->hide();
        child->setParent(nullptr);
        child->deleteLater();
    }
    m_textLabel = m_iconLabel = m_countLabel = nullptr;
    m_ok = m_cancel = nullptr;
    plat::Dialog::OnDestroy();
}

// May be called twice: OnOK and OnCancel stop the timer before the box ends and OnDestroy does it
// again. The zeroed id makes the second call do nothing.
void CGameMsgBoxBase::StopCountdown()
{
    if (m_timer != 0)
        KillTimer(m_timer);
    m_timer = 0;
}

CGameMsgBoxModalDlg::CGameMsgBoxModalDlg() = default;

INT_PTR CGameMsgBoxModalDlg::Run(plat::Wnd* owner)
{
    // A box that cannot be built counts as cancelled and does not enter the modal loop.
    if (!OnInitDialog())
        return IDCANCEL;
    CentreOver(owner);
    return DoModal(owner);
}

void CGameMsgBoxModalDlg::OnOK()
{
    StopCountdown();
    EndDialog(IDOK);
}

void CGameMsgBoxModalDlg::OnCancel()
{
    // In a style without Cancel the box stays up and its count-down goes on.
    if (!IsCancelEnabled())
        return;
    StopCountdown();
    EndDialog(IDCANCEL);
}

CGameMsgBoxDlg::CGameMsgBoxDlg(QWidget* parent)
    : CGameMsgBoxBase(parent)
{
    // The box frees itself with its window, so no member may be used after DestroyWindow.
    SetDeleteOnDestroy(true);
}

CGameMsgBoxDlg::~CGameMsgBoxDlg() = default;

void CGameMsgBoxDlg::SetUrl(std::string url, int signFlag)
{
    m_url = std::move(url);
    m_signFlag = signFlag;
}

BOOL CGameMsgBoxDlg::Create(plat::Wnd* owner)
{
    if (!OnInitDialog()) {
        DestroyWindow();
        return FALSE;
    }
    CentreOver(owner);
    show();
    raise();
    activateWindow();
    return TRUE;
}

void CGameMsgBoxDlg::OnOK()
{
    StopCountdown();
    // The opener runs before DestroyWindow because the address and flag it gets are members that
    // go with the box.
    if (!m_url.empty() && m_opener)
        m_opener(m_url, m_signFlag);
    DestroyWindow();
}

void CGameMsgBoxDlg::OnCancel()
{
    if (!IsCancelEnabled())
        return;
    StopCountdown();
    DestroyWindow();
}

void CGameMsgBoxDlg::OnDestroy()
{
    // However the box goes, the client closes: once.
    if (!m_closePosted) {
        // The flag is set before the main window is looked up, so a second pass posts nothing even
        // if there was no window. Posting instead of sending lets the box finish its own
        // destruction before the main window handles the close.
        m_closePosted = true;
        if (const plat::WindowHandle main = plat::GetMainWindow(); main != 0)
            PostMessage(main, WM_CLOSE, 0, 0);
    }
    CGameMsgBoxBase::OnDestroy();
}
