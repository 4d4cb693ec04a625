/*
 * Makes a label behave like a link by keeping a hover flag and several colours and writing the
 * current one into the label's palette. Each change of colour or hover state goes through
 * ApplyColour, which must run after the fields are set. A click is reported first to the nearest
 * owning window and then to the optional handler.
 */
#include "controls/LinkStatic.h"

#include <QCursor>
#include <QMouseEvent>
#include <QPointer>

#include "controls/SysColours.h"
#include "platform/core/MessageQueue.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/Wnd.h"

CLinkStatic::CLinkStatic(const QString& text, QWidget* parent, int id)
    : QLabel(text, parent)
    , m_hoverColour(ctl::GetSysColor(ctl::COLOR_HIGHLIGHT))
    , m_linkText(text)
{
    plat::SetControlIdOf(this, id);
    setTextFormat(Qt::PlainText); // names from outside are never markup
    setCursor(Qt::PointingHandCursor);
    setToolTip(m_linkText);
    SetUnderline(m_underline, false);
    ApplyColour();
}

void CLinkStatic::SetColours(COLORREF normal, COLORREF visited, COLORREF hover)
{
    m_normal = normal;
    m_visited = visited;
    // The system colour is looked up here once, so a later change of it needs another call.
    m_hoverColour = hover == CLR_INVALID ? ctl::GetSysColor(ctl::COLOR_HIGHLIGHT) : hover;
    ApplyColour();
}

BOOL CLinkStatic::SetUnderline(bool underline, bool redraw)
{
    m_underline = underline;
    QFont font = this->font();
    font.setUnderline(underline);
    setFont(font);
    if (redraw)
        update();
    return TRUE;
}

void CLinkStatic::SetHandCursor(const QCursor* cursor)
{
    if (cursor)
        setCursor(*cursor);
    else
        unsetCursor();
}

void CLinkStatic::SetLinkText(const QString& text)
{
    // Changes the link and its tooltip only; the label's visible text stays.
    m_linkText = text;
    setToolTip(text);
}

COLORREF CLinkStatic::CurrentColour() const
{
    // Hover wins over the visited colour.
    if (m_hover)
        return m_hoverColour;
    return m_visitedFlag ? m_visited : m_normal;
}

void CLinkStatic::ApplyColour()
{
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, QColor(plat::ToQRgb(CurrentColour())));
    setPalette(palette);
    update();
}

void CLinkStatic::enterEvent(QEnterEvent* event)
{
    QLabel::enterEvent(event);
    if (!m_hover) {
        m_hover = true;
        ApplyColour();
        // Paints at once instead of waiting for the update that ApplyColour has queued.
        repaint();
    }
}

void CLinkStatic::leaveEvent(QEvent* event)
{
    QLabel::leaveEvent(event);
    if (m_hover) {
        m_hover = false;
        ApplyColour();
        repaint();
    }
}

void CLinkStatic::mouseReleaseEvent(QMouseEvent* event)
{
    QLabel::mouseReleaseEvent(event);
    // Letting go outside the label cancels the click.
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
        return;
    const QPointer<CLinkStatic> alive(this); // the owner may close its dialog on the command
    for (QWidget* owner = parentWidget(); owner; owner = owner->parentWidget()) {
        if (auto* wnd = dynamic_cast<plat::Wnd*>(owner)) {
            SendMessage(wnd->Handle(), WM_COMMAND,
                        plat::MakeCommandParam(plat::ControlIdOf(this), STN_CLICKED), 0);
            // Only the nearest window is told, and leaving the loop here avoids touching an owner
            // that the command may have destroyed.
            break;
        }
    }
    // The handler is a member, so it may be read only if the label outlived the command; it also
    // runs when no owning window was found.
    if (alive && m_onClick)
        m_onClick();
}
