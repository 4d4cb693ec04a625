#include "platform/gui/Dialog.h"

#include <algorithm>

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTextEdit>

#include "platform/gui/Keys.h"
#include "platform/gui/ModalLoop.h"

namespace plat
{
namespace
{

// A focused control that takes Enter itself, as a multi-line edit does.
bool FocusWantsEnter(const QWidget* dialog)
{
    const QWidget* focus = QApplication::focusWidget();
    if (!focus || !dialog->isAncestorOf(focus))
        return false;
    return qobject_cast<const QTextEdit*>(focus) || qobject_cast<const QPlainTextEdit*>(focus);
}

} // namespace

Dialog::Dialog(QWidget* parent)
    : Wnd(parent)
{
    setWindowFlag(Qt::Dialog);
}

Dialog::~Dialog() = default;

INT_PTR Dialog::DoModal(Wnd* owner)
{
    if (IsDestroyed() || m_loop)
        return -1;
    m_endPending = false;
    m_loop = std::make_unique<ModalLoop>();
    const bool ownerWasEnabled = owner && owner->isEnabled();
    if (ownerWasEnabled)
        owner->setEnabled(false);
    // A dialog that is a child window of its owner is enabled on its own, as Qt allows for
    // windows.
    setEnabled(true);
    CentreOnOwner(owner);
    show();
    raise();
    activateWindow();
    const int code = m_loop->Run();
    m_loop.reset();
    // The owner comes back before the dialog goes, so it takes the activation.
    if (ownerWasEnabled && !owner->IsDestroyed())
        owner->setEnabled(true);
    hide();
    return code == ModalLoop::kEndedByQuit && !m_endPending ? -1 : m_result;
}

void Dialog::CentreOnOwner(const Wnd* owner)
{
    // A window manager would place a new window; a bare X server leaves it at (0, 0). A dialog
    // that placed itself, or one inside another window, stays where it is.
    if (!isWindow() || (testAttribute(Qt::WA_Moved) && !m_centred) || !owner || !owner->isVisible())
        return;
    if (!testAttribute(Qt::WA_Resized))
        adjustSize();
    const QRect area = owner->window()->frameGeometry();
    QPoint at = area.center() - QPoint(width() / 2, height() / 2);
    if (const QScreen* screen = owner->screen()) {
        const QRect work = screen->availableGeometry();
        at.setX(std::clamp(at.x(), work.left(), std::max(work.left(), work.right() + 1 - width())));
        at.setY(std::clamp(at.y(), work.top(), std::max(work.top(), work.bottom() + 1 - height())));
    }
    move(at);
    m_centred = true; // our own place: the next run follows the owner again
}

void Dialog::EndDialog(INT_PTR code)
{
    m_result = code;
    if (m_loop) {
        m_endPending = true;
        m_loop->End(0);
    } else {
        hide();
    }
}

bool Dialog::IsModalRunning() const
{
    return m_loop && m_loop->IsRunning();
}

bool Dialog::PreTranslateMessage(const MSG& msg)
{
    if (msg.message != WM_KEYDOWN)
        return false;
    if (msg.wParam == VK_ESCAPE) {
        SendMessage(Handle(), WM_COMMAND, MakeCommandParam(IDCANCEL, BN_CLICKED), 0);
        return true;
    }
    if (msg.wParam != VK_RETURN || FocusWantsEnter(this))
        return false;
    // Enter on a focused push button presses that button, elsewhere (a check box included) it
    // is OK.
    if (auto* button = qobject_cast<QPushButton*>(QApplication::focusWidget());
        button && isAncestorOf(button)) {
        button->click();
        return true;
    }
    SendMessage(Handle(), WM_COMMAND, MakeCommandParam(IDOK, BN_CLICKED), 0);
    return true;
}

bool Dialog::HandleMessage(WindowHandle self, UINT message, WPARAM wParam, LPARAM lParam,
                           LRESULT& result)
{
    if (message == WM_DESTROY && m_loop) {
        m_result = -1;
        m_endPending = true;
        m_loop->End(0);
    }
    if (message == WM_CLOSE) {
        result = 0;
        SendMessage(Handle(), WM_COMMAND, MakeCommandParam(IDCANCEL, BN_CLICKED), 0);
        return true;
    }
    return Wnd::HandleMessage(self, message, wParam, lParam, result);
}

bool Dialog::OnCommand(int id, UINT, LPARAM)
{
    if (id == IDOK) {
        OnOK();
        return true;
    }
    if (id == IDCANCEL) {
        OnCancel();
        return true;
    }
    return false;
}

void Dialog::OnOK()
{
    EndDialog(IDOK);
}

void Dialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

} // namespace plat

BOOL EndDialog(plat::WindowHandle dialog, INT_PTR code)
{
    auto* d = dynamic_cast<plat::Dialog*>(plat::Wnd::FromHandle(dialog));
    if (!d)
        return FALSE;
    d->EndDialog(code);
    return TRUE;
}
