#pragma once

#include <array>
#include <memory>
#include <span>
#include <string>

#include "client/CardArea.h"
#include "client/CardAreaHost.h"
#include "client/ClientViews.h"
#include "client/SeatPanel.h"
#include "client/TableServices.h"
#include "client/TableViewLogic.h"
#include "framework/GameTableView.h"
#include "platform/gui/Font.h"
#include "platform/gui/PngImage.h"

class QPushButton;
class CImageButton;
class CLiangPaiDlg;
class CResultDlg;

// The game's table: the left pane of the main window. It owns the card area and the seat panel,
// paints the table, runs the turn clock and the table's timers, plays for the user when the clock
// runs out, sends the own plays and shows what the server notifies. Decisions live in
// client/TableViewLogic.h; the services of the application come through client::TableServices.
class CTableView : public CGameTableView,
                   public client::TableViewSink,
                   public client::SidePanelTable,
                   public client::CardAreaHost,
                   public client::SeatPanelHost
{
public:
    // Controls of the table by their numbers.
    enum : int {
        kIdBury = 1047,
        kIdPlay = 1048,
        kIdStart = 1046,
        kIdKitty = 1055,
        kIdAskSee = 1056,
        kIdPoints = 1057,
        kIdLastTrick = 1058,
        kIdAutoPlay = 1069,
    };
    static constexpr int kTimerClearTrick = 5;
    static constexpr int kTimerAskSee = 7;

    explicit CTableView(QWidget* parent = nullptr);
    // With the given services (tests, or a host other than the application).
    explicit CTableView(std::unique_ptr<client::TableServices> services, QWidget* parent = nullptr);
    ~CTableView() override;

    virtual void OnInitialUpdate();
    // At start and after every skin change.
    void LoadSkinImages();
    // Whether the own (or watched) hand still holds cards.
    bool OwnHandHasCards() const;

    CCardArea& Area() { return *m_area; }
    CSeatPanel& SeatPanel() { return m_seats; }
    QPushButton* Button(int id) const;
    CLiangPaiDlg* ExposeBar() const { return m_exposeBar.get(); }
    CResultDlg* ResultDlg() const { return m_result.get(); }
    bool InExposePhase() const { return m_exposePhase; }
    bool IsAutoOverlayShown() const { return m_autoOverlay; }
    int PigHolder() const { return m_pigHolder; }
    int SheepHolder() const { return m_sheepHolder; }

    // The table's operations other windows call.
    void NewGameReset();
    void ResetTable();
    void ShowPlayButton(bool show) override;
    void ShowBuryButton(bool show) override;
    bool IsPlayAllowed();
    void PlaySelectedCards();
    void ResyncGameState();
    void ClearSelection();
    void ShowExposeBar();
    void CloseExposeBar();
    // The own exposure request: the cards and the shown flag, from the bar.
    void SendExpose(std::span<const int> cards, bool shown);
    void AutoPlay();
    void DrawExposedCards(plat::Dc& dc, int viewPos);
    void DrawKeyedBitmap(plat::Dc& dc, const plat::Bitmap& bitmap, int x, int y, int w, int h,
                         COLORREF key, bool draw) const;

    // client::TableViewSink
    void OnPlayerReady(std::span<const std::uint8_t> body) override;
    void OnGameStart() override;
    void OnGameResult(std::span<const std::uint8_t> body) override;
    void OnTrickTaken(std::span<const std::uint8_t> body) override;
    void OnSeeCardsPermission(std::span<const std::uint8_t> body) override;
    void OnCardsPlayed(std::span<const std::uint8_t> body) override;
    void OnShowPlayerCards(std::span<const std::uint8_t> body) override;
    void OnWatchedHand(std::span<const std::uint8_t> body) override;
    void OnTrumpCalled(std::span<const std::uint8_t> body) override;
    void OnBankerDecided(std::span<const std::uint8_t> body) override;
    void OnPlayStart() override;
    void OnCardsExposed(std::span<const std::uint8_t> body) override;
    void RepaintInfoCorner() override;
    void EnterAutoMode() override;
    // fw::TableNotifySink: the plates follow the chairs.
    void OnPlayerSeated(const fw::PlayerRecord& record) override;
    void OnPlayerLeft(const fw::PlayerRecord& record) override;
    void OnRandomSeated() override;
    void OnTableChanged(std::span<const std::uint8_t> body) override;
    int GetViewWidth() const override { return GetClientWidth(); }
    int GetViewHeight() const override { return GetClientHeight(); }

    // client::SidePanelTable
    const plat::Bitmap* SeatHeader(int viewPos, bool lit) const override;
    const CCardArea* Cards() const override;
    std::string SeatName(int viewPos) const override;
    void SetTablePigHolder(int viewPos) override;
    void SetTableSheepHolder(int viewPos) override;
    void RedrawPigSheepMarks() override;

    // client::CardAreaHost and client::SeatPanelHost
    plat::Wnd& TableWnd() override { return *this; }
    void DrawTableBackground(plat::Dc& dc, const RECT& rect) override;
    RECT GetPlateRect(int viewPos) const override;
    void DrawPlate(plat::Dc& dc, int viewPos) override;
    void DrawMarks(plat::Dc& dc, const RECT& rect) override;
    void DrawOverlays(plat::Dc& dc, const RECT& rect) override;
    void PlayGameSound(int id, int flags) override;
    void StopSound() override;
    bool IsCannotThrowShown() const override { return m_cannotThrow; }
    void ShowCannotThrow(bool show) override;
    bool FindTakenCard(int card) const override;
    int GetFreeCell(int viewPos, POINT& origin) const override;
    void AddTakenCard(int viewPos, int card) override;
    void UpdatePlayButton() override;
    void StartTurnClock() override;
    void FlashIfInactive() override;
    void OpenExposeBar() override { ShowExposeBar(); }
    void SetExposeButtons(int cards) override;
    void SetExposePhase(bool on) override { m_exposePhase = on; }
    bool PlayStarted() const override { return m_playStarted; }
    void ShowWaitOverlay() override;
    void SendDealDone() override;
    void DrawExposedCards() override;
    void ShowTrumpButtons(bool show) override;
    void DisableTrumpButtons() override;
    bool SendBuryCards(std::string& errorText, std::span<const std::int32_t, 8> cards) override;
    void ShowInfoBox(const std::string& text) override;
    const plat::Bitmap* PlateBitmap(bool side, bool marked) const override;
    const plat::Bitmap* ReadyBitmap() const override;
    void DrawPlayedCards(plat::Dc& dc, int viewPos) override;
    RECT ResultRect() const override;
    void StartSecondTimer() override;

    bool HandleMessage(plat::WindowHandle self, UINT message, WPARAM wParam, LPARAM lParam,
                       LRESULT& result) override;

protected:
    void OnDraw(plat::Dc& dc, const RECT& dirty) override;
    void OnTimer(UINT_PTR id) override;
    bool OnCommand(int id, UINT code, LPARAM control) override;
    void OnDestroy() override;
    void OnSize(int cx, int cy) override;
    void OnLButtonDown(UINT flags, POINT point) override;
    void OnRButtonDown(UINT flags, POINT point) override;
    void OnMouseMove(UINT flags, POINT point) override;

private:
    void CreateControls();
    // The own card under a point of the view, -1 for none.
    int CardAt(POINT point) const;
    void LayOutControls();
    void OnRoomEntered();
    // A player can hand his seat to the automatic play at any time; the button lies where the
    // points button would, which only the trump-game path shows.
    void ShowAutoPlayButton();
    void OnStart();
    void OnAskSeeCards();
    void OnAutoPlayToggle();
    // Timers 11 and 12 stop (a play came, or the table was reset).
    void KillPlayTimers();
    void OnStalledTimer();
    void OnExposeTimer();
    void OnClearTrickTimer();
    // The complete trick taken off the table, the own played cards last.
    void ClearFinishedTrick();
    // The own play once the server accepted it.
    void ShowOwnPlay(const client::CardList& played, int next, int leading);
    // A pig or sheep held by a seat: sound, plate mark, side panel and table marks.
    void MarkSpecialHolder(int viewPos, int card);
    void DrawPigSheepMarks(plat::Dc& dc);
    void RepaintRect(const RECT& rect);
    void RepaintAutoBanner();
    void RepaintMarksArea();
    void LoadCardMarkImages(const std::string& dir);
    int OwnChair();
    bool LookingOn();
    int RoomOptions();
    bool GameRunning() const { return ClockTimerId() != 0; }
    RECT ExposeMarkRect(int viewPos) const;

    std::unique_ptr<client::TableServices> m_services;
    client::TableServices* m_svc; // m_services, or null without an application
    plat::Font m_buttonFont;
    std::array<QPushButton*, client::kTableControls> m_controls{};
    std::array<CImageButton*, 6> m_trump{};
    std::unique_ptr<CCardArea> m_area;
    CSeatPanel m_seats;

    std::array<plat::Bitmap, 4> m_headers;
    std::array<plat::Bitmap, 4> m_litHeaders;
    plat::Bitmap m_pig;
    plat::Bitmap m_sheep;
    int m_pigHolder = -1;
    int m_sheepHolder = -1;
    RECT m_marksRect{};
    std::array<plat::PngImage, 4> m_exposeMarks;
    // The logo drawn over the cloth for its box, composed once: it is the same on every repaint.
    // The decoded logo is needed only to compose it and is let go then; its file is kept (a few
    // kilobytes) for when the box moves.
    std::unique_ptr<plat::PngImage> m_logo;
    struct LogoPicture {
        std::vector<std::uint8_t> file; // empty: the skin has no logo
        plat::Bitmap picture;
        RECT box{};
        unsigned backgroundVersion = 0;
    } m_logoPicture;
    std::unique_ptr<CLiangPaiDlg> m_exposeBar;
    bool m_exposePhase = false;
    // The deal's play start came; it may come while the cards are still being dealt.
    bool m_playStarted = false;
    client::ReportThrottle m_reports;
    std::unique_ptr<CResultDlg> m_result;
    bool m_autoOverlay = false;
    bool m_cannotThrow = false;
    bool m_waitOverlay = false;
    int m_trickSuit = -1;
    int m_stalledTimer = 0;
    int m_exposeTimer = 0;
    // ready, shuzhuang, shuxian, hengzhuang, hengxian, tg, cannotthrow, wait
    std::array<plat::Bitmap, 8> m_files;
};
