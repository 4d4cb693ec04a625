#pragma once

#include <QCursor>

#include "framework/GameFormView.h"
#include "framework/NotifyTargets.h"

// The base of the game's table view: the cursor modes, the table's cloth, the one-second game
// clock (timer 1000, which tells the application that a round runs) and the framework's change
// of table with its no-start time-out (timer 1005 on the main frame).
class CGameTableView : public CGameFormView, public fw::TableNotifySink
{
public:
    static constexpr UINT_PTR kClockTimer = 1000;
    static constexpr UINT_PTR kNoStartTimer = 1005;
    static constexpr int kDefaultNoStartSeconds = 120;
    enum CursorMode { kArrow = 0, kHand = 1, kSizeAll = 2 };

    explicit CGameTableView(QWidget* parent = nullptr);
    ~CGameTableView() override;

    virtual void StartSecondTimer();
    virtual void StopSecondTimer();
    // The id of the running clock, 0 when it does not run.
    UINT_PTR ClockTimerId() const { return m_clockTimer; }

    virtual void DrawTableBackground(plat::Dc& /*dc*/, const RECT& /*rect*/) {}
    virtual void ChangeTable();
    virtual void SendStartCheck();
    virtual void OnChangeTableDone();
    virtual void InitNoStartTimeout();
    virtual void StartNoStartTimer();
    virtual void StopNoStartTimer();
    UINT_PTR NoStartTimerId() const { return m_noStartTimer; }
    // The frame's handler of timer 1005 forgets it.
    void ForgetNoStartTimer() { m_noStartTimer = 0; }
    int NoStartSeconds() const { return m_noStartSeconds; }
    void SetNoStartSeconds(int seconds) { m_noStartSeconds = seconds; }

    // The cloth tiled over the rectangle, or the table colour without one.
    void DrawBackground(plat::Dc& dc, const RECT& rect) const;
    void SetTableColour(COLORREF colour)
    {
        m_tableColour = colour;
        ++m_backgroundVersion;
    }
    COLORREF TableColour() const { return m_tableColour; }
    void SetTableCloth(plat::Bitmap cloth)
    {
        m_cloth = std::move(cloth);
        ++m_backgroundVersion;
    }
    // Changes whenever the cloth or the colour does, so pictures composed over them can be kept.
    unsigned BackgroundVersion() const { return m_backgroundVersion; }
    // 0 arrow, 1 hand, 2 four-way arrow; another value leaves the cursor alone.
    void SetCursorMode(int mode);
    int CursorModeValue() const { return m_cursorMode; }

protected:
    void OnSize(int cx, int cy) override;

private:
    int m_cursorMode = kArrow;
    COLORREF m_tableColour = 0;
    plat::Bitmap m_cloth;
    unsigned m_backgroundVersion = 0;
    UINT_PTR m_clockTimer = 0;
    UINT_PTR m_noStartTimer = 0;
    int m_noStartSeconds = 0;
};
