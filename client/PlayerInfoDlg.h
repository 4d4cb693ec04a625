#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include <QImage>

#include "framework/HallRecords.h"
#include "platform/gui/Dialog.h"

namespace client
{

// The card's texts (UTF-8) of a player record, by control id, in the card's order from the top.
struct PlayerCardText {
    int id;
    std::string text;
};
std::vector<PlayerCardText> PlayerCardTexts(const fw::PlayerRecord& record);

} // namespace client

// One player's card: names, wealth, level, points, rates and portrait. Made once, hidden between
// uses; Escape and its close link hide it, its refresh link asks the hall for the record again.
class CPlayerInfoDlg : public plat::Dialog
{
public:
    static constexpr int kFormId = 146;
    static constexpr int kPortraitId = 1033;
    static constexpr int kCloseId = 1034;
    static constexpr int kRefreshId = 1035;
    static constexpr int kNameId = 1040;
    static constexpr int kDefaultIcon = 151;
    static constexpr int kClickSound = 29010;
    static constexpr COLORREF kPortraitMask = 0x808000;

    explicit CPlayerInfoDlg(QWidget* parent = nullptr);
    ~CPlayerInfoDlg() override;

    // The hall's 320-byte player record; a shorter one is refused and the card stays as it was.
    void SetPlayer(std::span<const std::uint8_t> record);
    const fw::PlayerRecord& Player() const { return m_player; }
    // The portrait drawn at the top left (32 x 32).
    const QImage& Portrait() const { return m_portrait; }

protected:
    bool OnCommand(int id, UINT code, LPARAM control) override;
    void OnDraw(plat::Dc& dc, const RECT& dirty) override;

private:
    void LoadPortrait(int portraitId);
    void OnClose();
    void OnRefresh();

    fw::PlayerRecord m_player{};
    QImage m_portrait;
};
