#pragma once

#include <array>
#include <functional>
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
    int nameWidth = 0; // the name column's room once measured; 0: as wide as its texts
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

// The columns again from the texts' widths as drawn (`width` of a GBK text in pixels): each
// column starts kResultColumnGap after the widest text of the one before, so a long name never
// runs into the points. Where the three would not fit in `right` pixels, the name column gets
// what is left (at least kResultMinNameWidth) and long names are cut there.
inline constexpr int kResultColumnGap = 6;
inline constexpr int kResultMinNameWidth = 36;
void PlaceResultColumns(ResultLayout& layout, const std::function<int(const std::string&)>& width,
                        int right);

} // namespace client
