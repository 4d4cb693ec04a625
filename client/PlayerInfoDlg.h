#pragma once

#include <cstdint>
#include <span>

#include "platform/gui/Dialog.h"

// One player's card: names, wealth, level, points, rates and portrait. Made once, hidden between
// uses.
class CPlayerInfoDlg : public plat::Dialog
{
public:
    explicit CPlayerInfoDlg(QWidget* parent = nullptr);
    ~CPlayerInfoDlg() override;

    // The hall's 320-byte player record.
    void SetPlayer(std::span<const std::uint8_t> record);
};
