/*
 * Builds the table view's buttons, loads its skin pictures, places the controls and turns mouse
 * and command input into actions. State and sending are reached through the table services, cards
 * through the card area, turns and automatic play through the seats object. The constructor
 * creates the card area and then the hidden controls, so later layout and input have both to work
 * on. The last methods serve callers that need headers, names or the side panel's cells, and cope
 * with absent services or an absent panel.
 */
#include "client/TableView.h"

#include <QPushButton>

#include "client/GameState.h"
#include "client/LiangPaiDlg.h"
#include "client/MainApp.h"
#include "client/ResultDlg.h"
#include "controls/FocusButton.h"
#include "controls/ImageButton.h"
#include "framework/GameSkinManager.h"
#include "framework/RoomState.h"
#include "platform/core/Paths.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/Resources.h"
#include "platform/gui/SkinLib.h"
#include "platform/gui/Sound.h"
#include "platform/gui/WindowCalls.h"

// The view's set-up, skin pictures, controls and their layout, mouse and message routing.

namespace
{

constexpr int kOwn = 3;
constexpr COLORREF kDefaultTableColour = 0x4000;

// Ties a button's layout slot to its command id and its UTF-8 caption, so that creation and lookup
// by id share one table.
struct ControlSpec {
    client::TableControl slot;
    int id;
    const char* caption;
};
// The plain buttons, all hidden at first. Kitty and bury serve the trump-game path only.
constexpr ControlSpec kPlain[] = {
    {client::kCtlLastTrick, CTableView::kIdLastTrick, "上圈"},
    {client::kCtlBury, CTableView::kIdBury, "扣底"},
    {client::kCtlPoints, CTableView::kIdPoints, "看分"},
    {client::kCtlKitty, CTableView::kIdKitty, "底牌"},
    {client::kCtlPlay, CTableView::kIdPlay, "出牌"},
    {client::kCtlAskSee, CTableView::kIdAskSee, "看牌"},
    {client::kCtlStart, CTableView::kIdStart, "开始"},
    {client::kCtlAutoPlay, CTableView::kIdAutoPlay, "托管"},
};
// Trump buttons in the order of their controls, with their commands and icons.
constexpr int kTrumpIds[6] = {1054, 1053, 1051, 1052, 1049, 1050};
// The three trump arrays and m_trump share one index: entry 0 is id 1054, icon 265 and the spades
// slot. Reordering one means reordering all.
constexpr int kTrumpIcons[6] = {265, 263, 262, 261, 260, 264};
constexpr client::TableControl kTrumpSlots[6] = {
    client::kCtlCallSpades, client::kCtlCallHearts,   client::kCtlCallDiamonds,
    client::kCtlCallClubs,  client::kCtlCallBigJoker, client::kCtlCallSmallJoker};

// The index here is the index in m_files, so the order must match what the drawing code expects of
// each entry.
constexpr const char* kFileNames[8] = {"ready.bmp",       "shuzhuang.bmp", "shuxian.bmp",
                                       "hengzhuang.bmp",  "hengxian.bmp",  "tg.bmp",
                                       "cannotthrow.bmp", "wait.bmp"};
constexpr const char* kMarkFiles[4] = {"cardq.png", "cardj.png", "card10.png", "carda.png"};

} // namespace

CTableView::CTableView(QWidget* parent)
    : CTableView(client::MakeAppTableServices(), parent)
{
}

// Null services are accepted: m_svc is then null, and the accessors below answer with -1, false, 0
// or an empty result instead of dereferencing it. m_svc only borrows the object that m_services
// owns.
CTableView::CTableView(std::unique_ptr<client::TableServices> services, QWidget* parent)
    : CGameTableView(parent)
    , m_services(std::move(services))
    , m_svc(m_services.get())
    , m_seats(this)
    , m_reports([this] { return m_svc ? m_svc->NowSeconds() : 0; })
{
    // Static, so that it outlives this constructor while the card area stays in use; all views
    // without services share it.
    static CGameState detached; // a view without an application shows an empty table
    m_area = std::make_unique<CCardArea>(m_svc ? m_svc->State() : detached, *this,
                                         m_svc ? m_svc->CardLibrary() : std::string());
    setMouseTracking(true);
    CreateControls();
}

CTableView::~CTableView()
{
    // The dialogs are children of the view: freed here, before the view's own widget goes.
    m_result.reset();
    m_exposeBar.reset();
}

int CTableView::OwnChair()
{
    return m_svc ? m_svc->Room().GetMyChair() : -1;
}

bool CTableView::LookingOn()
{
    return m_svc && m_svc->Room().GetLookOnFlag() != 0;
}

int CTableView::RoomOptions()
{
    return m_svc ? m_svc->Room().GetRoomOptions() : 0;
}

// Searches the plain buttons only; a trump id or an unknown id gives null.
QPushButton* CTableView::Button(int id) const
{
    for (const ControlSpec& c : kPlain)
        if (c.id == id)
            return m_controls[c.slot];
    return nullptr;
}

void CTableView::CreateControls()
{
    plat::LogFont f;
    f.faceName = "楷体_GB2312";
    f.height = -16;
    f.weight = 700;
    f.charset = plat::kCharsetGb2312;
    f.outPrecision = 3;
    f.clipPrecision = 2;
    f.quality = 1;
    f.pitchAndFamily = 2;
    m_buttonFont = plat::Font(f);
    // Only the plain slots of m_controls are filled here. The trump buttons live in m_trump, and
    // LayOutControls brings the two together.
    for (const ControlSpec& c : kPlain) {
        // A click leaves no focus behind, so Space never presses 托管 again by itself.
        auto* b = new CFocusButton(QString::fromUtf8(c.caption), this);
        b->setFont(m_buttonFont.QtFont());
        b->hide();
        // The id bound here is the one OnCommand switches on.
        plat::BindCommandButton(b, c.id, this);
        m_controls[c.slot] = b;
    }
    for (int i = 0; i < 6; ++i) {
        m_trump[i] = new CImageButton(this);
        plat::SetControlIdOf(m_trump[i], kTrumpIds[i]);
        m_trump[i]->SetIconIds(kTrumpIcons[i], 0);
        m_trump[i]->SetFlatLook(false, true);
        m_trump[i]->hide();
    }
}

void CTableView::OnInitialUpdate()
{
    m_area->LayoutDeck();
    m_area->ClearKitty();
    m_area->ResetHands();
    m_area->ResetPlayedAreas();
    m_seats.ClearTurn();
    m_area->SetViewSize(width(), height());
    LayOutControls();
}

// May run again for another skin: each picture is replaced, and the final Invalidate repaints the
// table with the new set.
void CTableView::LoadSkinImages()
{
    CGameSkinManager* skins = nullptr;
    if (CGameApp* app = CGameApp::Get())
        skins = app->GetSkinManager();
    // The default colour serves both when there is no skin manager and when the skin has no such
    // entry.
    SetTableColour(skins ? skins->GetColor("CommColors", "TableColor", kDefaultTableColour)
                         : kDefaultTableColour);
    SetTableCloth(skinppGetBitmapRes("TableCloth"));
    m_area->LoadExtraBitmaps();
    for (int i = 0; i < 4; ++i) {
        // The lit header's name repeats the position digit: position 2 loads "TopPan2" and, when
        // lit, "TopPan22".
        m_headers[i] = skinppGetBitmapRes(("TopPan" + std::to_string(i)).c_str());
        m_litHeaders[i] =
            skinppGetBitmapRes(("TopPan" + std::to_string(i) + std::to_string(i)).c_str());
    }
    m_sheep = skinppGetBitmapRes("Sheep");
    m_pig = skinppGetBitmapRes("Pig");
    const std::string dir = m_svc ? m_svc->SkinDir() : std::string();
    LoadCardMarkImages(dir);
    // A reload replaces the logo; the old one goes with the reset.
    m_logoPicture = {};
    m_logo = std::make_unique<plat::PngImage>();
    std::vector<std::uint8_t> logo = plat::ReadFileBytes(plat::ResolveNoCase(dir + "logo.png"));
    // The bytes are decoded first and moved into m_logoPicture only on success, since moving them
    // earlier would leave nothing to decode. On failure both logo members end up empty.
    if (m_logo->LoadBytes(logo))
        m_logoPicture.file = std::move(logo);
    else
        m_logo.reset();
    for (std::size_t i = 0; i < m_files.size(); ++i)
        m_files[i] = plat::LoadBitmapFile(dir + kFileNames[i]);
    Invalidate();
}

void CTableView::LoadCardMarkImages(const std::string& dir)
{
    for (int i = 0; i < 4; ++i) {
        // Starting from an empty image keeps the previous skin's mark from lingering when the new
        // file cannot be loaded.
        m_exposeMarks[i] = plat::PngImage{};
        m_exposeMarks[i].LoadFile(dir + kMarkFiles[i]);
    }
}

void CTableView::OnSize(int cx, int cy)
{
    // The base stores the new size, so the change is seen before it runs.
    const bool changed =
        cx > 0 && cy > 0 && (cx != GetClientWidth() || cy != GetClientHeight());
    CGameTableView::OnSize(cx, cy);
    // The card area is told the size even when nothing changed; only the controls' layout is
    // skipped in that case.
    m_area->SetViewSize(cx, cy);
    // A null start slot means that CreateControls has not run, so there is nothing to place yet. A
    // zero width or height does not count as a change either, so the buttons keep their places.
    if (!changed || !m_controls[client::kCtlStart])
        return;
    LayOutControls();
}

void CTableView::LayOutControls()
{
    // Uses the widget's current size rather than a passed one, so it serves both the initial
    // update and a resize.
    const client::TableLayout r =
        client::LayOutTable(width(), height(), m_svc && m_svc->IsSmallScreen());
    for (int i = 0; i < client::kTableControls; ++i) {
        QWidget* w = m_controls[i];
        // A slot without a plain button is looked up among the trump slots: kCtlCallHearts is
        // entry 1, hence m_trump[1]. A slot found in neither place is skipped.
        for (int k = 0; k < 6 && !w; ++k)
            if (kTrumpSlots[k] == i)
                w = m_trump[k];
        if (w)
            w->setGeometry(r[i].left, r[i].top, r[i].Width(), r[i].Height());
    }
}

void CTableView::OnDestroy()
{
    // The timer is stopped before the base class tears down, so that no tick is left running for a
    // view being destroyed.
    StopSecondTimer();
    CGameTableView::OnDestroy();
}

void CTableView::StartSecondTimer()
{
    CGameTableView::StartSecondTimer();
}

bool CTableView::HandleMessage(plat::WindowHandle self, UINT message, WPARAM wParam, LPARAM lParam,
                               LRESULT& result)
{
    // Consumed here with result 0; the base class does not see this message.
    if (message == WM_GAME_ROOMENTERED) {
        OnRoomEntered();
        result = 0;
        return true;
    }
    return CGameTableView::HandleMessage(self, message, wParam, lParam, result);
}

// Returning true marks the command as handled; ids not known here go on to the base class.
bool CTableView::OnCommand(int id, UINT code, LPARAM control)
{
    switch (id) {
    case kIdPlay:
        PlaySelectedCards();
        return true;
    case kIdStart:
        OnStart();
        return true;
    case kIdPoints:
        m_area->ShowTakenCards();
        return true;
    case kIdLastTrick:
        m_area->ShowLastTrick();
        return true;
    case kIdKitty:
        m_area->ShowKitty();
        return true;
    case kIdBury:
        m_area->BuryKitty();
        return true;
    case kIdAskSee:
        OnAskSeeCards();
        return true;
    case kIdAutoPlay:
        OnAutoPlayToggle();
        return true;
    default:
        // The trump calls: this game's server never opens that path.
        for (const int trump : kTrumpIds)
            if (id == trump)
                return true;
        return CGameTableView::OnCommand(id, code, control);
    }
}

// Index of the own hand's card under a point in view coordinates, or -1. The hit test wants
// coordinates relative to the hand: with the hand at (100, 400), the point (130, 420) becomes (30,
// 20).
int CTableView::CardAt(POINT point) const
{
    RECT hand{};
    m_area->GetHandRect(kOwn, hand);
    if (!hand.Contains(point))
        return -1;
    return m_area->HitTestHand(POINT{point.x - hand.left, point.y - hand.top});
}

void CTableView::OnMouseMove(UINT, POINT point)
{
    SetCursorMode(CardAt(point) >= 0 ? kHand : kArrow);
}

void CTableView::OnLButtonDown(UINT, POINT point)
{
    const bool noHall = m_svc && m_svc->IsNoHallMode();
    // Someone looking on cannot select cards, except in no-hall mode, and nobody can while the
    // deal's timer id is non-zero.
    if ((LookingOn() && !noHall) || m_area->Deal().timerId != 0)
        return;
    // A left press anywhere on the table takes the player out of automatic play, even when it
    // misses the cards. The same press then goes on to select a card if it hits one.
    if (m_seats.IsAutoMode()) {
        m_autoOverlay = false;
        m_seats.SetAutoMode(false);
        RepaintAutoBanner();
    }
    const int i = CardAt(point);
    if (i < 0)
        return;
    PlayGameSound(29010, CMainApp::kSoundBackground);
    // Toggles the card: a selected one gets 0, an unselected one 1. The play button is updated
    // afterwards because it depends on the new selection.
    m_area->SelectCard(kOwn, i, m_area->IsSelected(kOwn, i) ? 0 : 1);
    m_area->RepaintSeat(kOwn);
    UpdatePlayButton();
}

// Off the cards, the right button drops the selection. On a card it plays the selected cards, not
// necessarily the one under the pointer.
void CTableView::OnRButtonDown(UINT, POINT point)
{
    if (CardAt(point) < 0) {
        ClearSelection();
        return;
    }
    QPushButton* play = m_controls[client::kCtlPlay];
    // The button's state decides whether playing is allowed, so this shortcut works exactly when
    // the button could be clicked.
    if (play->isEnabled() && play->isVisible())
        PlaySelectedCards();
}

void CTableView::OnAutoPlayToggle()
{
    // m_autoOverlay is the flag that is flipped; the seats' mode is then set from it, which keeps
    // banner and behaviour in step.
    m_autoOverlay = !m_autoOverlay;
    m_seats.SetAutoMode(m_autoOverlay);
    RepaintAutoBanner();
}

void CTableView::RepaintAutoBanner()
{
    // The banner is placed by the picture's size, not the window's: with an 800 x 600 picture in a
    // window already at 1024 x 768, the rectangle is worked out for 800 x 600.
    const SIZE size = CTableBase::PictureSize(*this);
    RepaintRect(client::AutoBannerRect(size.cx, size.cy));
}

// Safe to repeat: once the overlay is on, a further call does nothing, whereas a bare toggle would
// switch it off.
void CTableView::EnterAutoMode()
{
    if (!m_autoOverlay)
        OnAutoPlayToggle();
}

void CTableView::PlayGameSound(int id, int flags)
{
    if (m_svc)
        m_svc->Host().PlayGameSound(id, flags);
}

void CTableView::StopSound()
{
    plat::StopSound();
}

void CTableView::ShowInfoBox(const std::string& text)
{
    MessageBox(Handle(), text, "", MB_ICONINFORMATION);
}

// Without services this returns false and leaves errorText as it was, so a caller cannot count on
// a message.
bool CTableView::SendBuryCards(std::string& errorText, std::span<const std::int32_t, 8> cards)
{
    return m_svc && m_svc->Sender().SendBuryCards(errorText, cards);
}

void CTableView::ShowTrumpButtons(bool show)
{
    for (CImageButton* b : m_trump)
        ShowControl(b, show ? SW_SHOW : SW_HIDE);
}

void CTableView::DisableTrumpButtons()
{
    for (CImageButton* b : m_trump)
        b->setEnabled(false);
}

// Null for a position outside 0-3 or a picture that did not load. The pointer refers to the view's
// own array: the caller must not free it, and a skin reload changes what it shows.
const plat::Bitmap* CTableView::SeatHeader(int viewPos, bool lit) const
{
    if (viewPos < 0 || viewPos > kOwn)
        return nullptr;
    const plat::Bitmap& b = lit ? m_litHeaders[viewPos] : m_headers[viewPos];
    return b.IsNull() ? nullptr : &b;
}

const CCardArea* CTableView::Cards() const
{
    return m_area.get();
}

std::string CTableView::SeatName(int viewPos) const
{
    return m_seats.GetSeatName(viewPos);
}

bool CTableView::OwnHandHasCards() const
{
    return m_area->CountHandCards(kOwn) > 0;
}

bool CTableView::FindTakenCard(int card) const
{
    const client::SidePanelSink* side = m_svc ? m_svc->SidePanel() : nullptr;
    // The panel answers with a column number, where 0 is a valid hit, hence the test against -1 by
    // >= 0.
    return side && side->FindTakenCard(card) >= 0;
}

// Without a side panel the result is -1 and origin is left untouched, so check the result before
// using the point.
int CTableView::GetFreeCell(int viewPos, POINT& origin) const
{
    const client::SidePanelSink* side = m_svc ? m_svc->SidePanel() : nullptr;
    return side ? side->GetFreeCell(viewPos, origin.x, origin.y) : -1;
}

void CTableView::AddTakenCard(int viewPos, int card)
{
    // Without a panel the card is silently dropped; nothing is kept for a panel that appears
    // later.
    if (client::SidePanelSink* side = m_svc ? m_svc->SidePanel() : nullptr)
        side->AddTakenCard(viewPos, card);
}
