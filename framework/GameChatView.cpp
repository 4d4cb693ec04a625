/*
 * Shows the chat pane of the game window: a read-only display above a bottom row with the input,
 * the face button and the coffer button. Game events reach the On... methods, which have fw::chat
 * build a GBK mark-up line from the room's state and append it to the display. Typed lines and
 * faces go out through the game connection, held back by one shared send guard. Button clicks,
 * Enter and menu choices arrive in OnCommand, while texts from other parts of the client and
 * clicked links arrive in HandleMessage. The display exists from construction, but the row's
 * controls only from OnInitialUpdate, so code that may run earlier checks them for null.
 */
#include "framework/GameChatView.h"

#include <array>
#include <fstream>

#include <QComboBox>
#include <QCursor>
#include <QGuiApplication>
#include <QLineEdit>

#include "controls/ChatRichEdit.h"
#include "controls/ImageButton.h"
#include "controls/MenuTemplates.h"
#include "controls/OwnerDrawMenu.h"
#include "framework/CofferDlg.h"
#include "framework/CofferFixDlg.h"
#include "framework/CofferPwdDlg.h"
#include "framework/FaceWnd.h"
#include "framework/GameApp.h"
#include "framework/GameConnection.h"
#include "framework/GameSkinManager.h"
#include "framework/Helpers.h"
#include "platform/core/Hold.h"
#include "platform/core/Text.h"
#include "platform/core/Tick.h"
#include "platform/gui/Font.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/WindowCalls.h"

namespace
{

constexpr COLORREF kFrameLineDefault = 10201495;
constexpr int kPhraseMax = 1023;
// The six fixed amounts take commands 222 to 227, directly before the edit and open commands. A
// seventh amount would collide with 228.
constexpr int kFirstAmountCommand = 222;
constexpr int kEditAmountsCommand = 228;
constexpr int kOpenCofferCommand = 229;

// The pane and its connection work in GBK while the Qt widgets hold Unicode, so text crosses
// through Q on its way into a widget and through Gbk on its way out.
QString Q(const std::string& gbk)
{
    return QString::fromStdString(plat::GbkToUtf8(gbk));
}

std::string Gbk(const QString& text)
{
    return plat::Utf8ToGbk(text.toStdString());
}

// A wait cursor for the length of a scope.
struct WaitCursor {
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
};

} // namespace

CGameChatView::CGameChatView(QWidget* parent)
    : CGameFormView(parent)
{
    m_display = new CChatRichEdit(this);
    plat::SetControlIdOf(m_display, kDisplayId);
    m_display->SetLinkHandler(
        [this](const std::string& textGbk, int /*start*/) { OpenClickedLink(textGbk); });
}

CGameChatView::~CGameChatView() = default;

// The font is made first because the controls are given it below, and the controls must all exist
// before a layout can take effect: OnSize leaves early while the input or face button is missing.
void CGameChatView::OnInitialUpdate()
{
    CreateInputFont();
    CreateFaceButton();
    CreateCofferButton();
    CreateInputCombo();
    m_display->setReadOnly(true);
    m_display->SetMaxTagSize(kTagCap);
    m_display->SetDefaultFont();
    m_display->EnableLinks(FALSE);
    m_input->setFont(m_inputFont->QtFont());
    m_faceButton->setFont(m_inputFont->QtFont());
    m_cofferButton->setFont(m_inputFont->QtFont());
    m_input->setFocus();
    SetFaceFolder(fw::GetHallDir() + "Share/Image/face/");
    const CGameApp* app = GetApp();
    if (app != nullptr && app->CanUseCoffer())
        ShowCofferButton(TRUE);
    // Lays out the row for the case without a coffer too, where ShowCofferButton has not been
    // called.
    OnSize(width(), height());
}

void CGameChatView::CreateInputFont()
{
    m_inputFont = std::make_unique<plat::Font>(plat::DefaultGuiFont());
}

void CGameChatView::CreateInputCombo()
{
    m_input = new QComboBox(this);
    m_input->setEditable(true);
    // Stops Qt from adding the text on Enter by itself; SendLine adds a line only once it has
    // really been sent.
    m_input->setInsertPolicy(QComboBox::NoInsert);
    m_input->setMaxVisibleItems(10);
    plat::SetControlIdOf(m_input, kInputId);
    // Stays hidden until OnRoomEntered shows it, so nothing can be typed before the player is in
    // the room.
    m_input->hide();
    // Enter in the input is the pane's IDOK, as in a form.
    QObject::connect(m_input->lineEdit(), &QLineEdit::returnPressed, m_input, [this] {
        SendMessage(Handle(), WM_COMMAND, plat::MakeCommandParam(kInputId, plat::BN_CLICKED), 0);
    });
}

void CGameChatView::CreateFaceButton()
{
    m_faceButton = new CImageButton(this);
    plat::BindCommandButton(m_faceButton, kFaceButtonId, this);
    m_faceButton->show();
}

void CGameChatView::CreateCofferButton()
{
    m_cofferButton = new CImageButton(this);
    plat::BindCommandButton(m_cofferButton, kCofferButtonId, this);
    m_cofferButton->show();
}

CGameConnection* CGameChatView::Connection() const
{
    CGameApp* app = GetApp();
    return app != nullptr ? app->GetConnection() : nullptr;
}

void CGameChatView::OpenLink(const std::string& url, int signFlag)
{
    if (CGameApp* app = GetApp())
        app->OpenUrl(url, signFlag);
}

std::string CGameChatView::Caption() const
{
    const CGameApp* app = GetApp();
    return app != nullptr ? app->Room().GetCaption() : std::string();
}

// An empty text is skipped, which lets the event methods below turn a missing line into an empty
// string and pass it on without a test.
void CGameChatView::AppendGbk(const std::string& markupGbk)
{
    if (!markupGbk.empty())
        m_display->AppendMarkup(markupGbk);
}

// With echo the line goes out through SendChat and is shown here at once; without it, it goes
// through SendChat2 and nothing is appended locally.
void CGameChatView::SendLine(bool echo)
{
    if (m_input == nullptr)
        return;
    const std::string text = fw::chat::CutInput(Gbk(m_input->currentText()));
    CGameConnection* connection = Connection();
    const std::uint32_t now = GetTickCount();
    // A refused line stays in the input for another try, and the guard is not touched, so failed
    // attempts do not lengthen the wait.
    if (text.empty() || !m_guard.MaySend(now) || connection == nullptr)
        return;
    if (echo) {
        connection->SendChat(text);
        AppendGbk(fw::chat::EchoLine(text));
    } else {
        connection->SendChat2(text);
    }
    m_input->addItem(Q(text));
    // The clearing must follow addItem: Qt makes the first item of an empty combo box the current
    // one and copies its text into the edit field.
    m_input->setEditText({});
    m_guard.Sent(now);
}

void CGameChatView::SendTypedLineEcho()
{
    SendLine(true);
}

void CGameChatView::SendTypedLine()
{
    SendLine(false);
}

// Shares the guard with SendLine, so a face sent right after a typed line is held to the same
// limit. It is dropped silently when refused.
void CGameChatView::SendFace(int faceId)
{
    CGameConnection* connection = Connection();
    const std::uint32_t now = GetTickCount();
    if (!m_guard.MaySend(now) || connection == nullptr)
        return;
    connection->SendChat(fw::chat::FaceText(faceId));
    AppendGbk(fw::chat::FaceEchoLine(faceId));
    m_guard.Sent(now);
}

// Links and the larger tag size apply only while this one text is being appended. Both are set
// back afterwards because the player chat that follows goes through the same display and must not
// get them.
void CGameChatView::AppendNotice(const std::string& markupGbk)
{
    SetMaxTagSize(kNoticeTagCap);
    EnableLinks(TRUE);
    AppendGbk(markupGbk);
    EnableLinks(FALSE);
    SetMaxTagSize(kTagCap);
}

void CGameChatView::OnLookerOnEnter(const fw::PlayerRecord& record)
{
    if (const CGameApp* app = GetApp())
        AppendGbk(fw::chat::LookerOnEnterLine(app->Room().GetPlayerName(record.userId)));
}

void CGameChatView::OnLookerOnLeave(const fw::PlayerRecord& record)
{
    if (const CGameApp* app = GetApp())
        AppendGbk(fw::chat::LookerOnLeaveLine(app->Room().GetPlayerName(record.userId)));
}

void CGameChatView::OnPlayerChat(std::span<const std::uint8_t> body)
{
    if (const CGameApp* app = GetApp())
        AppendGbk(fw::chat::PlayerChatLine(body, app->Room()).value_or(std::string()));
}

void CGameChatView::OnServerText(std::span<const std::uint8_t> body)
{
    if (const CGameApp* app = GetApp())
        AppendGbk(fw::chat::ServerTextLine(body, app->Room()).value_or(std::string()));
}

void CGameChatView::OnCofferTransfer(std::span<const std::uint8_t> body)
{
    if (const CGameApp* app = GetApp())
        AppendGbk(fw::chat::CofferLines(body, app->Room()));
}

void CGameChatView::OnTableChanged(std::span<const std::uint8_t> /*body*/)
{
    // The body is not read: the number comes from the room, so the room must already hold the new
    // table when this is called.
    if (const CGameApp* app = GetApp())
        AppendGbk(fw::chat::TableChangedLine(app->Room().GetTableNo()));
}

void CGameChatView::OnCallPlayer(std::span<const std::uint8_t> body)
{
    if (const CGameApp* app = GetApp())
        AppendGbk(fw::chat::CallLine(body, app->Room()).value_or(std::string()));
}

void CGameChatView::OnPlayerEnterTable(const fw::PlayerRecord& record)
{
    if (const CGameApp* app = GetApp())
        AppendGbk(fw::chat::EnterTableLine(record, app->Room()).value_or(std::string()));
}

void CGameChatView::OnPlayerLeaveTable(const fw::PlayerRecord& record)
{
    if (const CGameApp* app = GetApp())
        AppendGbk(fw::chat::LeaveTableLine(record, app->Room()).value_or(std::string()));
}

void CGameChatView::OnRandomSeated()
{
    if (const CGameApp* app = GetApp())
        AppendGbk(fw::chat::RandomSeatedLine(app->Room().GetTableNo()));
}

void CGameChatView::OnAmuletUsed(std::span<const std::uint8_t> body)
{
    if (const CGameApp* app = GetApp())
        AppendGbk(fw::chat::AmuletLines(body, app->Room()));
}

void CGameChatView::SetMaxTagSize(int size)
{
    m_display->SetMaxTagSize(size);
}

void CGameChatView::SetFaceButtonIcon(int iconId)
{
    if (m_faceButton != nullptr)
        m_faceButton->SetIconIds(iconId, 0);
}

void CGameChatView::SetCofferButtonIcon(int iconId)
{
    if (m_cofferButton != nullptr)
        m_cofferButton->SetIconIds(iconId, 0);
}

// The folder is kept because the picker is built only on first use and gets it from ShowFacePicker
// then; an existing picker and the display are told at once.
void CGameChatView::SetFaceFolder(const std::string& folder)
{
    m_faceFolder = folder;
    if (m_facePicker)
        m_facePicker->SetFaceFolder(folder);
    m_display->SetFaceDir(folder);
}

void CGameChatView::LoadPhrases(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    std::string line;
    while (m_input != nullptr && std::getline(in, line)) {
        // The file is opened in binary mode, so a Windows line ending leaves its carriage return
        // on the line.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        line = std::string(plat::CutGbk(line, kPhraseMax));
        fw::TrimSpaces(line);
        m_input->addItem(Q(line));
    }
}

// Switches both the links written in mark-up and the detection of bare addresses, so the two never
// differ.
void CGameChatView::EnableLinks(BOOL flag)
{
    m_display->EnableLinks(flag);
    m_display->SetAutoUrlDetect(flag);
}

void CGameChatView::ShowFaceButton(BOOL flag)
{
    m_showFaceButton = flag;
    OnSize(width(), height());
}

void CGameChatView::ShowCofferButton(BOOL flag)
{
    m_showCofferButton = flag;
    OnSize(width(), height());
}

// The amounts are kept per user; without an application the path for user 0 is used.
void CGameChatView::LoadFixedAmounts()
{
    const CGameApp* app = GetApp();
    m_amounts = fw::LoadFixedAmounts(fw::GetUserDataPath(app != nullptr ? app->GetUserId() : 0));
}

// The status text stands while the query runs and is taken down before the outcome is looked at,
// so it goes away on failure as well.
void CGameChatView::OpenCoffer()
{
    CGameConnection* connection = Connection();
    if (connection == nullptr)
        return;
    std::string error;
    std::array<std::uint8_t, 32> reply{};
    ShowStatus("正在打开保险箱，请稍等......", true);
    const BOOL opened = connection->QueryCoffer(error, reply);
    ShowStatus({}, false);
    Pause(100);
    if (!opened) {
        Message("保险箱打开失败。");
        return;
    }
    // The reply holds the coffer's balance at +4 and the silver carried at +8, both little-endian:
    // the bytes E8 03 00 00 at +4 are 1000. The zeroed 32-byte buffer covers both fields.
    ShowCofferDialog(static_cast<std::int32_t>(plat::GetU32LE(reply.data() + 4)),
                     static_cast<std::int32_t>(plat::GetU32LE(reply.data() + 8)));
}

void CGameChatView::EditFixedAmounts()
{
    ShowFixedAmountsDialog();
}

void CGameChatView::AdjustSilverTo(int target)
{
    CGameApp* app = GetApp();
    CGameConnection* connection = Connection();
    // Without an application the chair stays -1, so the range check below also keeps app from
    // being used when null.
    const int chair = app != nullptr ? app->GetMyChair() : -1;
    // The command line's chair comes unchecked from the hall.
    if (connection == nullptr || chair < 0 || chair >= fw::RoomState::kSeats)
        return;
    const int carried = app->Room().Player(chair)->silver;
    // The pane passes itself along with the connection, and target is the amount to carry in the
    // end, not the amount to move.
    fw::AdjustSilverTo(*connection, *this, carried, target, Caption());
}

void CGameChatView::ShowCofferDialog(int coffer, int /*carried*/)
{
    CCofferDlg dialog;
    dialog.SetName(plat::GbkToUtf8(Caption()));
    dialog.SetBalance(coffer);
    dialog.Run(this);
}

void CGameChatView::ShowFixedAmountsDialog()
{
    const CGameApp* app = GetApp();
    CCofferFixDlg dialog;
    dialog.SetName(plat::GbkToUtf8(Caption()));
    dialog.SetAmounts(m_amounts);
    dialog.SetDataPath(fw::GetUserDataPath(app != nullptr ? app->GetUserId() : 0));
    // The menu shows what the file now holds, read as it is read at start-up.
    if (dialog.Run(this) == IDOK)
        LoadFixedAmounts();
}

void CGameChatView::StartNoticeDownload() {}

// The cast gives null for a null sink and for a view of another class; in both cases the notice is
// dropped.
void ShowNotice(fw::ChatNotifySink* chatView, const std::string& textGbk)
{
    if (auto* chat = dynamic_cast<CGameChatView*>(chatView))
        chat->AppendNotice(textGbk);
}

void CGameChatView::ShowStatus(const std::string& text, bool show)
{
    if (CGameApp* app = GetApp())
        app->ShowStatusText(text, show ? TRUE : FALSE);
}

void CGameChatView::Pause(int ms)
{
    plat::PauseWithHold(static_cast<DWORD>(ms));
}

void CGameChatView::Message(const std::string& text)
{
    MessageBox(Handle(), text, plat::GbkToUtf8(Caption()), MB_ICONINFORMATION);
}

// The answer is written only when the dialog ends with OK; on false the caller's value is
// unchanged.
bool CGameChatView::AskAnswer(int challenge, int& answer)
{
    CCofferPwdDlg dialog;
    dialog.SetName(plat::GbkToUtf8(Caption()));
    dialog.SetChallenge(challenge);
    if (dialog.Run(this) != IDOK)
        return false;
    answer = dialog.GetAnswer();
    return true;
}

// Sent rather than posted, so the string behind the pointer lives until WM_CHAT_OPENLINK has been
// handled.
void CGameChatView::OpenClickedLink(const std::string& textGbk)
{
    SendMessage(Handle(), WM_CHAT_OPENLINK, reinterpret_cast<WPARAM>(textGbk.c_str()), 0);
}

void CGameChatView::OnRoomEntered()
{
    if (m_input != nullptr)
        ShowControl(m_input, SW_SHOW);
    if (CGameApp* app = GetApp()) {
        const fw::RoomState& room = app->Room();
        AppendGbk(
            fw::chat::WelcomeLine(room.GetRoomName(), room.GetPlaceName(), room.GetTableNo()));
    }
    OnSize(width(), height());
}

void CGameChatView::ShowFacePicker()
{
    // The picker is built on the first click and kept, so the faces are loaded once. The wait
    // cursor lasts to the end of this block and is gone before the picker shows.
    if (!m_facePicker) {
        WaitCursor wait;
        m_facePicker = std::make_unique<CFaceWnd>(this);
        m_facePicker->SetOwnerView(Handle());
        m_facePicker->SetFaceFolder(m_faceFolder);
        m_facePicker->LoadFaces();
    }
    const QPoint topLeft = m_faceButton->mapToGlobal(QPoint(0, 0));
    const int w = m_facePicker->PickerWidth();
    const int h = m_facePicker->PickerHeight();
    // With the coffer shown, the face button sits at the left and the picker starts at its left
    // edge. Otherwise the button is at the right end and the right edges are lined up: a button at
    // x 300, 20 wide, and a picker 200 wide give 300 + 20 - 200 = 120.
    const int left = m_showCofferButton ? topLeft.x() : topLeft.x() + m_faceButton->width() - w;
    m_facePicker->setGeometry(left, topLeft.y() - h, w, h);
    m_facePicker->show();
}

void CGameChatView::ShowCofferMenu()
{
    // Read again on each opening, so the menu and the values OnCommand later uses come from the
    // same load.
    LoadFixedAmounts();
    COwnerDrawMenu menu;
    if (!menu.LoadMenu(ctl::IDR_COFFER_MENU))
        return;
    COwnerDrawMenu* popup = menu.GetSubMenu(0);
    if (popup == nullptr)
        return;
    for (int i = 0; i < static_cast<int>(m_amounts.size()); ++i) {
        const std::string text = std::to_string(m_amounts[static_cast<std::size_t>(i)]) + " 两";
        // The position in m_amounts sets the command id, which OnCommand turns back into the
        // index. The menu takes GBK, while the text is built in UTF-8.
        popup->SetItemText(static_cast<UINT>(kFirstAmountCommand + i), plat::Utf8ToGbk(text));
    }
    const QPoint at = m_cofferButton->mapToGlobal(QPoint(0, 0));
    popup->TrackPopupMenu(TPM_RIGHTBUTTON, at.x(), at.y(), Handle(), this);
}

bool CGameChatView::OnCommand(int id, UINT code, LPARAM control)
{
    if (id == kInputId) {
        SendTypedLine();
    } else if (id == kFaceButtonId) {
        ShowFacePicker();
    } else if (id == kCofferButtonId) {
        ShowCofferMenu();
    } else if (id >= kFirstAmountCommand && id < kFirstAmountCommand + 6) {
        // The range check above keeps the index within 0 to 5; command 224, for example, picks
        // m_amounts[2].
        AdjustSilverTo(m_amounts[static_cast<std::size_t>(id - kFirstAmountCommand)]);
    } else if (id == kEditAmountsCommand) {
        EditFixedAmounts();
    } else if (id == kOpenCofferCommand) {
        OpenCoffer();
    } else {
        // Ids the pane does not know go to the base class, whose answer tells whether they were
        // handled.
        return CGameFormView::OnCommand(id, code, control);
    }
    return true;
}

// The text messages carry a pointer in wParam that is used only during the call, so they must be
// sent, not posted, unless the sender keeps the text alive.
bool CGameChatView::HandleMessage(plat::WindowHandle self, UINT message, WPARAM wParam,
                                  LPARAM lParam, LRESULT& result)
{
    switch (message) {
    case WM_GAME_ROOMENTERED:
        OnRoomEntered();
        StartNoticeDownload();
        return true;
    case WM_CHAT_APPEND:
        if (wParam != 0)
            AppendGbk(plat::Utf8ToGbk(reinterpret_cast<const char*>(wParam)));
        return true;
    case WM_CHAT_SETINPUT:
        if (m_input != nullptr && wParam != 0)
            m_input->setEditText(QString::fromUtf8(reinterpret_cast<const char*>(wParam)));
        return true;
    case WM_CHAT_CLEAR:
        m_display->clear();
        return true;
    case WM_CHAT_FACEPICKED:
        SendFace(static_cast<int>(wParam));
        return true;
    case WM_CHAT_OPENLINK: {
        if (wParam == 0)
            return true;
        const std::string clicked = reinterpret_cast<const char*>(wParam);
        int sign = 0;
        // Mark-up can show one text and lead to another address, so the clicked text is first
        // looked up for its target and sign flag. If nothing is found, the text itself is taken as
        // the address and is never signed.
        std::string target = m_display->LookupLink(clicked, sign);
        if (target.empty()) {
            target = clicked;
            sign = 0;
        }
        // The control hands on what the mark-up said; only web addresses leave the program.
        if (const auto url = fw::chat::OpenableChatLink(target)) {
            WaitCursor wait;
            OpenLink(*url, sign);
        }
        return true;
    }
    default:
        return CGameFormView::HandleMessage(self, message, wParam, lParam, result);
    }
}

// Also called directly whenever a button is switched on or off, since the three controls share the
// bottom row and their places depend on those flags.
void CGameChatView::OnSize(int cx, int cy)
{
    CGameFormView::OnSize(cx, cy);
    if (cx == 0 || cy == 0 || m_input == nullptr || m_faceButton == nullptr ||
        (m_showCofferButton && m_cofferButton == nullptr))
        return;
    int h = m_input->height();
    if (h == 0)
        h = 20;
    m_display->setGeometry(0, 0, cx, cy - h);
    if (m_showCofferButton) {
        // With cx 300, cy 200 and h 23, the display is 177 high, the coffer button covers x 5 to
        // 25, the face button x 33 to 53, and the input starts at 61 with a width of 239.
        m_cofferButton->setGeometry(5, cy - h + 2, h - 3, h - 3);
        m_faceButton->setGeometry(h + 10, cy - h + 2, h - 3, h - 3);
        m_input->setGeometry(2 * h + 15, cy - h, cx - 2 * h - 15, h);
        m_cofferButton->show();
    } else {
        if (m_cofferButton != nullptr)
            m_cofferButton->hide();
        if (m_showFaceButton) {
            m_input->setGeometry(0, cy - h, cx - h, h);
            m_faceButton->setGeometry(cx - h, cy - h, h, h);
        } else {
            m_input->setGeometry(0, cy - h, cx, h);
            // Without a face button the input takes the whole width and the button is shrunk to
            // nothing at the right edge instead of being hidden.
            m_faceButton->setGeometry(cx, cy - h, 0, 0);
        }
    }
    // OnDraw places its frame lines by the input's position, so a new layout needs a full repaint.
    Invalidate();
}

void CGameChatView::OnDraw(plat::Dc& dc, const RECT& /*dirty*/)
{
    const RECT r = ClientRect();
    dc.FillSolidRect(r, kBackColour);
    // Only the layout with the coffer button has a frame; in the others the background is all
    // there is to paint.
    if (!m_showCofferButton || m_input == nullptr)
        return;
    COLORREF line = kFrameLineDefault;
    if (CGameApp* app = GetApp()) {
        if (const CGameSkinManager* skins = app->GetSkinManager())
            line = skins->GetColor("CommColors", "WaitBarbg", kFrameLineDefault);
    }
    // Along the top of the bottom row to 4 pixels left of the input, then down: the buttons'
    // frame.
    const int h = m_input->height() > 0 ? m_input->height() : 20;
    const int right = m_input->x() - 4;
    dc.FillSolidRect(0, r.bottom - h, right, 1, line);
    dc.FillSolidRect(right, r.bottom - h, 1, h, line);
}
