/*
 * Shows an application-modal QMessageBox built from the type bits and returns the ID of the button
 * that ended it. Each button carries its ID in a property named "id", which is read back after the
 * modal loop returns, so the result does not depend on Qt's own button codes.
 */
#include "platform/gui/MessageBox.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <QString>

#include "platform/gui/ModalLoop.h"
#include "platform/gui/Wnd.h"

namespace
{

QString Utf8(std::string_view s)
{
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

QMessageBox::Icon IconOf(UINT type)
{
    // Bits 4 to 7 choose the icon; the low four bits choose the buttons below.
    switch (type & 0xF0) {
    case MB_ICONSTOP:
        return QMessageBox::Critical;
    case MB_ICONQUESTION:
        return QMessageBox::Question;
    case MB_ICONWARNING:
        return QMessageBox::Warning;
    case MB_ICONINFORMATION:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

} // namespace

int MessageBox(plat::WindowHandle owner, std::string_view text, std::string_view caption, UINT type)
{
    QMessageBox box(IconOf(type), Utf8(caption), Utf8(text), QMessageBox::NoButton,
                    plat::Wnd::FromHandle(owner));
    // The answer when the loop ends with no button clicked, as on WM_QUIT; it matches the escape
    // button of each set.
    int escapeResult = IDOK;
    switch (type & 0xF) {
    case MB_OKCANCEL:
        box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole)->setProperty("id", IDOK);
        box.setEscapeButton(box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole));
        box.escapeButton()->setProperty("id", IDCANCEL);
        escapeResult = IDCANCEL;
        break;
    case MB_YESNO:
        box.addButton(QStringLiteral("是"), QMessageBox::YesRole)->setProperty("id", IDYES);
        box.setEscapeButton(box.addButton(QStringLiteral("否"), QMessageBox::NoRole));
        box.escapeButton()->setProperty("id", IDNO);
        escapeResult = IDNO;
        break;
    // Every other button set is shown with the single OK button.
    default:
        box.setEscapeButton(box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole));
        box.escapeButton()->setProperty("id", IDOK);
        break;
    }
    // Our own modal loop, so that WM_QUIT ends the box as it ends every modal loop of ours.
    plat::ModalLoop loop;
    // Connected before the box is shown, so that closing it always ends the loop.
    QObject::connect(&box, &QDialog::finished, [&loop](int) { loop.End(0); });
    box.setWindowModality(Qt::ApplicationModal);
    // show() returns at once; the wait happens in Run().
    box.show();
    loop.Run();
    // After WM_QUIT the box is still on screen.
    box.hide();
    const QAbstractButton* clicked = box.clickedButton();
    return clicked ? clicked->property("id").toInt() : escapeResult;
}
