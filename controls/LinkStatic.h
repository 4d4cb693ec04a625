#pragma once

#include <functional>

#include <QLabel>

#include "platform/core/WinTypes.h"
#include "platform/gui/GdiTypes.h"

class QCursor;

// Notification code of a clicked static control in WM_COMMAND's high word.
inline constexpr UINT STN_CLICKED = 0;

// A static text made a clickable label that looks like a link: coloured text, optionally
// underlined, another colour while the mouse is over it, the hand cursor and a tooltip with its
// link text. It does not act on clicks: it sends WM_COMMAND (id, STN_CLICKED) to the window that
// owns it, which does.
class CLinkStatic : public QLabel
{
public:
    static constexpr COLORREF kNormalColour = 0xEE0000;
    static constexpr COLORREF kVisitedColour = 0x8B1A55;

    // Takes over a static control with its text, which becomes the link text.
    explicit CLinkStatic(const QString& text = {}, QWidget* parent = nullptr, int id = 0);

    // A hover colour of CLR_INVALID (-1) is the system's highlight colour.
    void SetColours(COLORREF normal, COLORREF visited, COLORREF hover = CLR_INVALID);
    // Rebuilds the label's font with the underline set or cleared; TRUE.
    BOOL SetUnderline(bool underline, bool redraw = true);
    // Null: the label has no cursor of its own.
    void SetHandCursor(const QCursor* cursor);
    void SetLinkText(const QString& text);
    const QString& GetLinkText() const { return m_linkText; }
    // Also told of every click, after the owner's command.
    void SetClickHandler(std::function<void()> handler) { m_onClick = std::move(handler); }

    bool IsHovering() const { return m_hover; }
    COLORREF CurrentColour() const;

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void ApplyColour();

    COLORREF m_normal = kNormalColour;
    COLORREF m_visited = kVisitedColour;
    COLORREF m_hoverColour;
    bool m_hover = false;
    bool m_visitedFlag = false;
    bool m_underline = false;
    QString m_linkText;
    std::function<void()> m_onClick;
};
