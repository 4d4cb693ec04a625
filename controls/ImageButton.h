#pragma once

#include <array>
#include <string>
#include <string_view>

#include <QAbstractButton>
#include <QImage>

#include "controls/ButtonLook.h"
#include "platform/core/WinTypes.h"
#include "platform/gui/GdiTypes.h"

namespace plat
{
class Dc;
}

// Button styles and dialog codes, with the system's values.
inline constexpr UINT BS_PUSHBUTTON = 0x0;
inline constexpr UINT BS_DEFPUSHBUTTON = 0x1;
inline constexpr UINT BS_CHECKBOX = 0x2;
inline constexpr UINT BS_AUTOCHECKBOX = 0x3;
inline constexpr UINT BS_OWNERDRAW = 0xB;
inline constexpr UINT BS_TYPEMASK = 0x1F;
inline constexpr UINT DLGC_BUTTON = 0x2000;
inline constexpr UINT DLGC_DEFPUSHBUTTON = 0x0010;
inline constexpr UINT DLGC_UNDEFPUSHBUTTON = 0x0020;

// The owner-drawn push button with an icon, a caption, six state colours and a flat look in which
// the mouse changes the colours and the icon. The parent handles its click as with any button
// (plat::BindCommandButton); a double click acts as two clicks.
//
// Colours 0-5: 0/1 background and text while hovered or pressed, 2/3 normal, 4/5 focused (5 is
// kept but never drawn). Setters return 0 or the system's codes (ctl::ButtonResult).
class CImageButton : public QAbstractButton
{
public:
    // `style` is the button style it takes over: bit 1 (check box types) gives check mode, a
    // default push button answers as the default button.
    explicit CImageButton(QWidget* parent = nullptr, UINT style = BS_PUSHBUTTON);
    ~CImageButton() override;

    // Icons of the program's resources by id; second 0 none, -2 a grey copy of the first.
    int SetIconIds(int first, int second);
    // Natural size; a null first icon clears every image and gives 1.
    int SetIcons(const QImage& first, const QImage& second = {}, bool greySecond = false);
    void SetFlatLook(bool flat, bool repaint = true);
    int SetPressShift(int style, bool repaint = true);
    void SetCheck(bool checked, bool repaint = true);
    bool GetCheck() const { return m_checked; }
    void ResetColours(bool repaint = true);
    int SetColour(int index, COLORREF colour, bool repaint = true);
    int ShiftColour(int index, int shift, bool repaint = true);
    COLORREF GetColour(int index) const;
    // Nothing for an empty text.
    void SetTooltipText(const QString& text, bool activate = true);
    // At most 259 bytes; a non-empty address is opened by a click outside check mode.
    void SetUrl(const char* url);
    const std::string& GetUrl() const { return m_url; }

    // BM_SETSTYLE: a push or default push type sets the default flag.
    void SetButtonStyle(UINT style, bool redraw = true);
    UINT GetDlgCode() const;
    bool IsDefaultButton() const { return m_default; }
    bool IsCheckMode() const { return m_checkMode; }
    bool IsHovering() const { return m_hover; }
    void CancelHover();

    QSize sizeHint() const override;

protected:
    virtual void OnDrawBackground(plat::Dc& dc, const RECT& rect);
    virtual int OnDrawBorder(plat::Dc& dc, const RECT& rect);
    virtual void DrawTheIcon(plat::Dc& dc, bool hasCaption, const RECT& item, RECT& caption,
                             bool pressed, bool disabled);
    virtual void DrawTheText(plat::Dc& dc, const QString& caption, const RECT& item,
                             RECT& captionRect, bool pressed, bool disabled);

    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void OnClicked();
    void Repaint(bool repaint);
    void TrackHover(const QPoint& point);
    bool Pressed() const;

    bool m_flat = true;
    bool m_hover = false;
    bool m_default = false;
    bool m_checkMode = false;
    int m_xMargin = 3;
    int m_yMargin = 3;
    int m_shiftX = 1;
    int m_shiftY = 1;
    bool m_drawBorder = true;
    bool m_flatFocus = false;
    std::array<COLORREF, ctl::kButtonColourCount> m_colours{};
    bool m_hoverWhileInactive = true;
    bool m_checked = false;
    UINT m_type = BS_PUSHBUTTON;
    std::string m_url;
    QImage m_icon1;
    QImage m_icon2;
};
