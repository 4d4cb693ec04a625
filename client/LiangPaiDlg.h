#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/gui/Dialog.h"
#include "platform/gui/PngImage.h"

class CTableView;
class QPushButton;
namespace fw
{
class RoomState;
}

namespace client
{

// The exposure request's 56-byte body: the own place, up to four cards (the rest 0), the shown
// flag and the count.
std::vector<std::uint8_t> ExposeRequestBody(const fw::RoomState& room, std::span<const int> cards,
                                            bool shown);
// The cards a decline lists: those still enabled (bits by exposure index), ace of hearts first.
std::vector<int> DeclinedCards(int enabledBits);

} // namespace client

// The exposure bar: a shaped modeless bar over the own seat with one button per special card and
// one for "none of them". Enter and Escape do nothing; only the table view ends it.
class CLiangPaiDlg : public plat::Dialog
{
public:
    static constexpr int kIdFirst = 1090; // queen of spades, jack of diamonds, ten of clubs, ace
    static constexpr int kIdNone = 1094;
    static constexpr int kWidth = 178;
    static constexpr int kHeight = 30;

    CLiangPaiDlg(CTableView& table, const std::string& skinDir);
    ~CLiangPaiDlg() override;

    // Placed over the own seat of a table of w x h, and shown.
    void Open(int w, int h);
    // Card buttons by exposure index bits; "none of them" stays enabled.
    void EnableCards(int bits);
    int EnabledCards() const;
    QPushButton* CardButton(int id) const;

protected:
    void OnDraw(plat::Dc& dc, const RECT& dirty) override;
    bool OnCommand(int id, UINT code, LPARAM control) override;
    void OnOK() override {}
    void OnCancel() override {}

private:
    CTableView& m_table;
    plat::PngImage m_picture;
    std::array<QPushButton*, 5> m_buttons{};
};
