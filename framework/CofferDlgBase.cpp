/*
 * Gives the coffer dialogs their common run, font, buttons and separator line. Run calls the
 * derived OnInitDialog first and enters the modal loop only if the form was built. That form code
 * fixes the dialog's size and then calls AddOkCancel and PlaceSeparator, which both work from the
 * current size. OnDraw later looks the separator control up by its id and draws the line where it
 * lies.
 */
#include "framework/CofferDlgBase.h"

#include <QPushButton>

#include "platform/gui/Blit.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/SkinLib.h"

namespace
{

plat::LogFont BoldSystemFont(int height)
{
    plat::LogFont desc;
    desc.height = height;
    desc.weight = 700;
    desc.faceName = "system";
    return desc;
}

} // namespace

CCofferDlgBase::CCofferDlgBase(int fontHeight, QWidget* parent)
    : plat::Dialog(parent)
    , m_font(BoldSystemFont(fontHeight))
{
    skinppSetDialogEraseBkgnd(Handle(), 1);
}

INT_PTR CCofferDlgBase::Run(plat::Wnd* owner)
{
    if (!OnInitDialog())
        return IDCANCEL;
    return DoModal(owner);
}

int CCofferDlgBase::Box(const std::string& text, UINT type)
{
    return MessageBox(Handle(), text, m_name, type);
}

void CCofferDlgBase::PlaceSeparator(int num, int den)
{
    QWidget* separator = plat::FindControl(this, IDC_COFFER_SEPARATOR);
    if (separator == nullptr) {
        separator = new QWidget(this);
        plat::SetControlIdOf(separator, IDC_COFFER_SEPARATOR);
    }
    // The line is the dialog's own drawing; the control only marks the place.
    separator->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Multiplying before dividing keeps the fraction: 150 * 2 / 3 gives 100, whereas 2 / 3 alone
    // would be 0 in integers.
    separator->setGeometry(10, height() * num / den, width() - 20, 2);
    Invalidate();
}

void CCofferDlgBase::AddOkCancel()
{
    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    ok->setGeometry(width() - 170, height() - 34, 75, 24);
    cancel->setGeometry(width() - 85, height() - 34, 75, 24);
    plat::BindCommandButton(ok, IDOK, this);
    plat::BindCommandButton(cancel, IDCANCEL, this);
    ok->setDefault(true);
}

void CCofferDlgBase::OnDraw(plat::Dc& dc, const RECT& dirty)
{
    // The inherited drawing comes first so that it cannot cover the line.
    plat::Dialog::OnDraw(dc, dirty);
    if (const QWidget* separator = plat::FindControl(this, IDC_COFFER_SEPARATOR)) {
        const QRect r = separator->geometry();
        DrawHLine(dc, SkinGetColor(2), r.left(), r.left() + r.width(), r.top());
    }
}
