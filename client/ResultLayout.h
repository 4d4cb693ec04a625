#pragma once

#include <array>
#include <string>

#include "platform/gui/GdiTypes.h"
#include "rules/DealRecords.h"

// What the result dialog shows of a deal's settlement, in the picture's coordinates: one line per
// seat (name, points taken, score change), the badge of a chair that took everything, and the
// bands of the background picture that make the dialog.
namespace client
{

enum class ResultBadge { kNone, kAllScoring, kAllHearts }; // manguan.png, manhong.png

struct ResultLine {
    std::string name;   // GBK, "%s:"
    std::string points; // "得分+%d," or "得分%d,"
    std::string change; // "积+%d分" or "积%d分"
};

struct ResultLayout {
    std::array<ResultLine, 4> lines; // by view position
    int nameX = 20;
    int pointsX = 20;
    int changeX = 20;
    std::array<int, 4> rowY{100, 120, 140, 160};
    ResultBadge badge = ResultBadge::kNone;
    std::string badgeName; // GBK, the collector's seat name
    POINT badgeNameAt{};
    RECT badgeRect{};
    // The picture's bands copied into the dialog: without a badge its band (y 50-94) is left out.
    int height = 235;
    RECT okButton{};
};

// names: the seat names by view position (GBK); points: the points taken by chair. A collector
// chair off the table shows no badge.
ResultLayout LayOutResult(const rules::GameResultRecord& result,
                          const std::array<std::string, 4>& names, const std::array<int, 4>& points,
                          int ownChair);

} // namespace client
