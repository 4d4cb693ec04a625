/*
 * Fills a pop-up with one button per face picture and reports the chosen one. LoadFaces reads the
 * pictures and has AddFace make a button whose command id is the face id, so OnCommand can pass
 * that id straight to the owner. The folder must be set before LoadFaces, and the owner before a
 * pick can be reported.
 */
#include "framework/FaceWnd.h"

#include "controls/ImageButton.h"
#include "framework/ChatFaces.h"
#include "platform/core/Text.h"
#include "platform/gui/Bitmap.h"

namespace
{

// The image list's picture: 20 x 20 with the key colour cut out.
QImage FaceImage(const QImage& bitmap)
{
    QImage image = bitmap.convertToFormat(QImage::Format_ARGB32);
    const QRgb key = plat::ToQRgb(CFaceWnd::kKeyColour);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        // Alpha is forced to opaque for the comparison only, so a white pixel matches whatever its
        // alpha was and turns fully transparent. This comes before the smooth scaling, which
        // blends edge pixels so that they no longer equal the key.
        for (int x = 0; x < image.width(); ++x)
            row[x] = (row[x] | 0xFF000000u) == key ? 0 : row[x];
    }
    return image.scaled(CFaceWnd::kImageSide, CFaceWnd::kImageSide, Qt::IgnoreAspectRatio,
                        Qt::SmoothTransformation);
}

} // namespace

CFaceWnd::CFaceWnd(QWidget* parent)
    : plat::Wnd(parent)
{
    // A pop-up closes when the user clicks elsewhere, which is the picker's loss of focus.
    setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
}

CFaceWnd::~CFaceWnd() = default;

int CFaceWnd::LoadFaces()
{
    std::vector<QImage> loaded;
    // The callback turns down files that do not load. The loop below pairs faces[i] with
    // loaded[i], so both lists must hold the accepted files in the same order.
    const auto faces = fw::ListFaces(m_folder, [&](const std::string& path) {
        const plat::Bitmap bitmap = plat::LoadBitmapFile(path);
        if (bitmap.IsNull())
            return false;
        loaded.push_back(bitmap.Image());
        return true;
    });
    for (std::size_t i = 0; i < faces.size(); ++i)
        AddFace(static_cast<int>(i), faces[i].id, loaded[i]);
    // Sized only now, because the height depends on the number of buttons added.
    resize(PickerWidth(), PickerHeight());
    return FaceCount();
}

void CFaceWnd::AddFace(int index, int faceId, const QImage& bitmap)
{
    const std::string remark = fw::FaceRemark(m_folder, faceId);
    m_images.push_back(FaceImage(bitmap));
    auto* button = new CImageButton(this);
    plat::BindCommandButton(button, faceId, this);
    // Column is the remainder and row the quotient: with ten 24-pixel cells a row, index 23 lands
    // at x = 72, y = 48.
    button->setGeometry(index % fw::kFaceColumns * fw::kFaceCell,
                        index / fw::kFaceColumns * fw::kFaceCell, fw::kFaceCell, fw::kFaceCell);
    button->SetIcons(m_images.back());
    button->SetTooltipText(QString::fromStdString(plat::GbkToUtf8(remark)), true);
    button->SetColour(0, kKeyColour, false);
    button->SetColour(2, kKeyColour, false);
    button->ShiftColour(0, -255, false);
    button->show();
    m_buttons.push_back(button);
}

int CFaceWnd::PickerWidth() const
{
    return fw::FacePickerWidth();
}

int CFaceWnd::PickerHeight() const
{
    return fw::FacePickerHeight(FaceCount());
}

bool CFaceWnd::OnCommand(int id, UINT code, LPARAM control)
{
    // Ids from 1 to kMaxFaces are faces; other commands go to the base class.
    if (id < 1 || id > fw::kMaxFaces)
        return plat::Wnd::OnCommand(id, code, control);
    // Hidden first, since SendMessage returns only after the owner has handled the pick.
    hide();
    if (m_owner != 0)
        SendMessage(m_owner, WM_CHAT_FACEPICKED, static_cast<WPARAM>(id), 0);
    return true;
}

void CFaceWnd::OnDraw(plat::Dc& dc, const RECT& /*dirty*/)
{
    const RECT r = ClientRect();
    dc.FillSolidRect(r, kKeyColour);
    // The thin border of the pop-up.
    dc.FillSolidRect(0, 0, r.right, 1, 0);
    // The right and bottom edges lie outside the client area, so the last visible row and column
    // are one less.
    dc.FillSolidRect(0, r.bottom - 1, r.right, 1, 0);
    dc.FillSolidRect(0, 0, 1, r.bottom, 0);
    dc.FillSolidRect(r.right - 1, 0, 1, r.bottom, 0);
}
