/*
 * Builds a modal colour picker from swatch buttons, three value boxes and a preview. Swatch clicks
 * arrive as command ids in OnCommand and edits of the value boxes arrive through their signal;
 * both end in Choose, which stores the colour and has ShowChoice bring boxes and preview into
 * line. Custom colours are written straight into the caller's array, so they stay there whichever
 * way the dialog is closed.
 */
#include "client/ColourChooser.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace client
{

namespace
{

// Swatch ids are a base plus the table index: 100 to 115 for the basic colours, 200 to 215 for the
// custom ones. OnCommand subtracts the base again, so the ranges must not overlap each other or
// kAddCustom.
constexpr int kBasicBase = 100;
constexpr int kCustomBase = 200;
constexpr int kAddCustom = 300;

constexpr COLORREF kBasic[16] = {
    RGB(0, 0, 0),       RGB(128, 0, 0),   RGB(0, 128, 0),   RGB(128, 128, 0),
    RGB(0, 0, 128),     RGB(128, 0, 128), RGB(0, 128, 128), RGB(192, 192, 192),
    RGB(128, 128, 128), RGB(255, 0, 0),   RGB(0, 255, 0),   RGB(255, 255, 0),
    RGB(0, 0, 255),     RGB(255, 0, 255), RGB(0, 255, 255), RGB(255, 255, 255),
};

QPushButton* Swatch(QWidget* parent, COLORREF c, int id, const plat::Wnd* owner)
{
    auto* b = new QPushButton(parent);
    b->setFixedSize(22, 18);
    PaintSwatch(b, c);
    plat::BindCommandButton(b, id, owner);
    return b;
}

} // namespace

void PaintSwatch(QPushButton* button, COLORREF c)
{
    button->setStyleSheet(QString("background-color: rgb(%1, %2, %3); border: 1px solid black;")
                              .arg(GetRValue(c))
                              .arg(GetGValue(c))
                              .arg(GetBValue(c)));
}

void AddOkCancel(QBoxLayout* layout, plat::Wnd* dialog)
{
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("确定"), dialog);
    auto* cancel = new QPushButton(QStringLiteral("取消"), dialog);
    plat::BindCommandButton(ok, IDOK, dialog);
    plat::BindCommandButton(cancel, IDCANCEL, dialog);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
}

// Writes before advancing and wraps at the end: after slot 15, (15 + 1) % 16 gives slot 0, so the
// seventeenth colour replaces the first.
void ColourChoice::AddCustom()
{
    if (!custom)
        return;
    (*custom)[nextCustom] = colour;
    nextCustom = (nextCustom + 1) % kCustom;
}

CColourChooser::CColourChooser(COLORREF initial,
                               std::array<COLORREF, ColourChoice::kCustom>& custom, QWidget* parent)
    : plat::Dialog(parent)
{
    m_choice.colour = initial;
    m_choice.custom = &custom;
    setWindowTitle(QStringLiteral("颜色"));
    auto* layout = new QVBoxLayout(this);
    auto* basic = new QGroupBox(QStringLiteral("基本颜色"), this);
    auto* basicGrid = new QGridLayout(basic);
    // Eight swatches to a row: index 9 lands in row 1, column 1 and sends id 109, which leads back
    // to kBasic[9], pure red.
    for (int i = 0; i < 16; ++i)
        basicGrid->addWidget(Swatch(basic, kBasic[i], kBasicBase + i, this), i / 8, i % 8);
    layout->addWidget(basic);
    auto* customBox = new QGroupBox(QStringLiteral("自定义颜色"), this);
    auto* customGrid = new QGridLayout(customBox);
    for (std::size_t i = 0; i < ColourChoice::kCustom; ++i) {
        // The buttons are kept because AddCustom has to repaint one of them later; the basic
        // swatches never change.
        m_customButtons[i] = Swatch(customBox, custom[i], kCustomBase + static_cast<int>(i), this);
        customGrid->addWidget(m_customButtons[i], static_cast<int>(i / 8), static_cast<int>(i % 8));
    }
    layout->addWidget(customBox);
    auto* values = new QGridLayout;
    const char* names[3] = {"红", "绿", "蓝"};
    for (int i = 0; i < 3; ++i) {
        values->addWidget(new QLabel(QString::fromUtf8(names[i]), this), 0, 2 * i);
        m_values[static_cast<std::size_t>(i)] = new QSpinBox(this);
        m_values[static_cast<std::size_t>(i)]->setRange(0, 255);
        values->addWidget(m_values[static_cast<std::size_t>(i)], 0, 2 * i + 1);
        // Every box change rebuilds the whole colour from all three boxes. The m_showing test
        // leaves out changes that ShowChoice makes itself.
        QObject::connect(
            m_values[static_cast<std::size_t>(i)], &QSpinBox::valueChanged, this, [this](int) {
                if (!m_showing)
                    Choose(RGB(m_values[0]->value(), m_values[1]->value(), m_values[2]->value()));
            });
    }
    layout->addLayout(values);
    m_preview = new QPushButton(this);
    m_preview->setFixedHeight(24);
    m_preview->setEnabled(false);
    layout->addWidget(m_preview);
    auto* add = new QPushButton(QStringLiteral("添加到自定义颜色"), this);
    plat::BindCommandButton(add, kAddCustom, this);
    layout->addWidget(add);
    AddOkCancel(layout, this);
    // Must come last, since it writes to the value boxes and the preview created above.
    ShowChoice();
}

CColourChooser::~CColourChooser() = default;

void CColourChooser::Choose(COLORREF colour)
{
    // Keeps the three colour bytes and clears the top one, which RGB values leave at zero.
    m_choice.colour = colour & 0x00FFFFFF;
    ShowChoice();
}

void CColourChooser::AddCustom()
{
    // The slot is read first because the call below moves nextCustom on; read afterwards, it would
    // repaint the neighbouring swatch.
    const std::size_t slot = m_choice.nextCustom;
    m_choice.AddCustom();
    PaintSwatch(m_customButtons[slot], m_choice.colour);
}

bool CColourChooser::OnCommand(int id, UINT code, LPARAM control)
{
    if (id >= kBasicBase && id < kBasicBase + 16) {
        Choose(kBasic[id - kBasicBase]);
        return true;
    }
    if (id >= kCustomBase && id < kCustomBase + static_cast<int>(ColourChoice::kCustom)) {
        // Reads the caller's array at click time, so a swatch filled by AddCustom during this
        // opening gives its new colour.
        Choose((*m_choice.custom)[static_cast<std::size_t>(id - kCustomBase)]);
        return true;
    }
    if (id == kAddCustom) {
        AddCustom();
        return true;
    }
    return plat::Dialog::OnCommand(id, code, control);
}

void CColourChooser::ShowChoice()
{
    // The value boxes follow the colour without feeding it back.
    m_showing = true;
    // setValue emits valueChanged at once. Without the flag, going from black to RGB(255, 255, 0)
    // would call Choose with RGB(255, 0, 0) after the first box, and the green would be lost
    // before its box was set.
    m_values[0]->setValue(GetRValue(m_choice.colour));
    m_values[1]->setValue(GetGValue(m_choice.colour));
    m_values[2]->setValue(GetBValue(m_choice.colour));
    m_showing = false;
    PaintSwatch(m_preview, m_choice.colour);
}

} // namespace client
