#pragma once

#include <array>
#include <cstddef>

#include "platform/gui/Dialog.h"
#include "platform/gui/GdiTypes.h"

class QBoxLayout;
class QPushButton;
class QSpinBox;

namespace client
{

// Shows a colour on a button as a filled rectangle with a black border.
void PaintSwatch(QPushButton* button, COLORREF colour);

// The row of "确定" and "取消" at the foot of our dialogs, bound to IDOK and IDCANCEL.
void AddOkCancel(QBoxLayout* layout, plat::Wnd* dialog);

// What the colour chooser keeps: the colour being chosen and the 16 custom colours, which the
// caller owns so that they outlive one opening.
struct ColourChoice {
    static constexpr std::size_t kCustom = 16;
    COLORREF colour = 0;
    std::array<COLORREF, kCustom>* custom = nullptr;
    std::size_t nextCustom = 0;

    // The current colour into the next custom slot, round the table.
    void AddCustom();
};

// Our colour chooser: basic colours, the custom colours, red/green/blue values and a preview. It
// opens with the caller's colour chosen and the custom area shown.
class CColourChooser : public plat::Dialog
{
public:
    CColourChooser(COLORREF initial, std::array<COLORREF, ColourChoice::kCustom>& custom,
                   QWidget* parent = nullptr);
    ~CColourChooser() override;

    COLORREF GetColour() const { return m_choice.colour; }
    // Sets the colour as a click or the value boxes would.
    void Choose(COLORREF colour);
    void AddCustom();

protected:
    bool OnCommand(int id, UINT code, LPARAM control) override;

private:
    void ShowChoice();

    ColourChoice m_choice;
    std::array<QPushButton*, ColourChoice::kCustom> m_customButtons{};
    QPushButton* m_preview = nullptr;
    std::array<QSpinBox*, 3> m_values{};
    bool m_showing = false;
};

} // namespace client
