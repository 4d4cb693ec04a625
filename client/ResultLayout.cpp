/*
 * Turns a deal's settlement into texts and coordinates for the result dialog, without drawing
 * anything. LayOutResult builds the GBK lines, picks the badge and estimates the columns from byte
 * counts. PlaceResultColumns then replaces that estimate with columns measured by the caller's
 * width function, so the lines must be filled before it runs.
 */
#include "client/ResultLayout.h"

#include <algorithm>

#include "client/TableBase.h"
#include "platform/core/Text.h"

namespace client
{

namespace
{

constexpr int kFlagAllHearts = 0x10;
constexpr int kFlagAllScoring = 0x20;
constexpr int kCharW = 6; // the columns step by 6 px a byte

// The texts carry a plus sign for 0 and more; a negative number brings its own minus.
std::string Signed(const char* head, int n, const char* tail)
{
    return std::string(head) + (n >= 0 ? "+" : "") + std::to_string(n) + tail;
}

} // namespace

ResultLayout LayOutResult(const rules::GameResultRecord& result,
                          const std::array<std::string, 4>& names, const std::array<int, 4>& points,
                          int ownChair)
{
    ResultLayout out;
    std::size_t longestName = 0;
    std::size_t longestPoints = 0;
    for (int v = 0; v < 4; ++v) {
        // Names come by view position, points and score changes by chair; a view with no chair
        // from 0 to 3 shows 0.
        const int chair = CTableBase::ViewPosToChair(v, ownChair);
        const bool seated = chair >= 0 && chair < 4;
        ResultLine& line = out.lines[v];
        line.name = names[v] + ":";
        line.points = Signed(plat::Utf8ToGbk("得分").c_str(), seated ? points[chair] : 0, ",");
        line.change = Signed(plat::Utf8ToGbk("积").c_str(), seated ? result.scoreChange[chair] : 0,
                             plat::Utf8ToGbk("分").c_str());
        longestName = std::max(longestName, line.name.size());
        longestPoints = std::max(longestPoints, line.points.size());
    }
    // A longest name of 9 bytes and a longest points text of 8 give pointsX 74 and changeX 122.
    out.pointsX = kCharW * static_cast<int>(longestName) + 20;
    out.changeX = kCharW * static_cast<int>(longestName + longestPoints) + 20;

    const int collector = result.collector >= 0 && result.collector < 4
                              ? CTableBase::ChairToViewPos(result.collector, ownChair)
                              : -1;
    if (collector >= 0 && collector < 4) {
        // All scoring is tested first, so it wins when both flags are set.
        if (result.resultFlags & kFlagAllScoring)
            out.badge = ResultBadge::kAllScoring;
        else if (result.resultFlags & kFlagAllHearts)
            out.badge = ResultBadge::kAllHearts;
    }
    if (out.badge != ResultBadge::kNone) {
        out.badgeName = names[collector];
        const int n = static_cast<int>(out.badgeName.size());
        // The name, at 6 px a byte, is centred on x 95 and the badge starts where it ends: 8 bytes
        // give 71 and 119.
        out.badgeNameAt = POINT{95 - 3 * n, 60};
        out.badgeRect = MakeRect(95 + 3 * n, 36, 70, 55);
        out.okButton = MakeRect(93, 203, 64, 27);
    } else {
        out.height = 190;
        out.okButton = MakeRect(93, 158, 64, 27);
    }
    return out;
}

void PlaceResultColumns(ResultLayout& layout, const std::function<int(const std::string&)>& width,
                        int right)
{
    int names = 0;
    int points = 0;
    int changes = 0;
    for (const ResultLine& line : layout.lines) {
        names = std::max(names, width(line.name));
        points = std::max(points, width(line.points));
        changes = std::max(changes, width(line.change));
    }
    // With right 240, nameX 20 and points and changes 50 wide each, room is 108: a 130 px name
    // column shrinks to 108, and the others start at 134 and 190. Below the minimum width the name
    // column wins and the changes run past right.
    const int room = right - layout.nameX - points - changes - 2 * kResultColumnGap;
    layout.nameWidth = std::max(std::min(names, room), kResultMinNameWidth);
    layout.pointsX = layout.nameX + layout.nameWidth + kResultColumnGap;
    layout.changeX = layout.pointsX + points + kResultColumnGap;
}

} // namespace client
