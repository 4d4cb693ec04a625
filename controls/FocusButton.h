#pragma once

#include <QPushButton>

// A push button that takes the focus only from the keyboard (Tab), never from a click, so a
// click leaves no button to be pressed again by Space or Enter; while it has the focus it draws a
// dotted mark inside its edge that shows on any background.
class CFocusButton : public QPushButton
{
public:
    static constexpr int kMarkInset = 3;

    explicit CFocusButton(const QString& text, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
