/*
 * Builds a user's profile from the id alone, then brings it up to date by replaying the deal log;
 * nothing is stored between calls. Points map to a level through the rules' thresholds, and the
 * level indexes a title table held in GBK.
 */
#include "standins/common/UserProfiles.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <tuple>
#include <vector>

#include "platform/core/Text.h"
#include "rules/RulesParams.h"
#include "rules/TableLogic.h"

namespace standin
{
namespace
{

constexpr int kPortraits = 8;
constexpr std::int32_t kNetSpeed = 50;

constexpr std::array<const char*, 20> kTitles = {
    "新丁", "新手", "学徒", "熟手", "好手", "高手", "能手", "强手", "名手", "老手",
    "专家", "大师", "宗师", "圣手", "牌王", "牌圣", "牌仙", "牌神", "至尊", "传奇",
};
// One title per threshold, so a change to either table's length must be matched in the other.
static_assert(kTitles.size() == std::tuple_size_v<decltype(rules::kLevelThresholds)>);

// Four comma-separated numbers after " key=" in a deal line.
bool Words(const std::string& line, const char* key, std::array<std::int32_t, 4>& out)
{
    // The leading space stops a key from matching the tail of a longer word. On failure the array
    // may be partly filled.
    const std::string tag = std::string(" ") + key + "=";
    const std::size_t at = line.find(tag);
    if (at == std::string::npos)
        return false;
    std::istringstream in(line.substr(at + tag.size()));
    for (std::size_t c = 0; c < out.size(); ++c) {
        if (!(in >> out[c]) || (c + 1 < out.size() && in.get() != ','))
            return false;
    }
    return true;
}

} // namespace

UserProfile ProfileOf(std::int32_t userId)
{
    UserProfile p;
    p.userId = userId;
    // The sign of the id tells computers from people: -13 is computer 13, with portrait 13 % 8 =
    // 5.
    const bool computer = userId < 0;
    const std::int32_t number = computer ? -userId : userId;
    p.flags = computer ? 0 : 1;
    p.name = plat::Utf8ToGbk((computer ? "电脑" : "玩家") + std::to_string(number));
    p.portraitId = number % kPortraits;
    p.silver = kStartSilver;
    p.points = kStartPoints;
    p.netSpeed = kNetSpeed;
    return p;
}

// An empty path or a log that cannot be opened leaves the starting profile.
UserProfile SettledProfile(std::int32_t userId, int tableNo, const std::string& dealLog)
{
    UserProfile p = ProfileOf(userId);
    if (dealLog.empty())
        return p;
    std::ifstream in(dealLog);
    for (std::string line; std::getline(in, line);) {
        int table = -1;
        std::array<std::int32_t, 4> users{}, scores{}, silver{};
        // Lines lacking any part are skipped whole. A computer's id counts only at its own table,
        // a person's at every table.
        if (std::sscanf(line.c_str(), "table=%d", &table) != 1 || !Words(line, "users", users) ||
            !Words(line, "scores", scores) || !Words(line, "silver", silver) ||
            (userId < 0 && table != tableNo))
            continue;
        for (std::size_t c = 0; c < users.size(); ++c) {
            if (users[c] != userId)
                continue;
            // As the server settles: silver never below nothing.
            p.points += scores[c];
            // Clamping at each deal makes line order matter: 100, then -150, then +30 ends at 30,
            // not 0.
            p.silver = std::max(0, p.silver + silver[c]);
        }
    }
    return p;
}

int LevelOf(std::int32_t points)
{
    return rules::LevelFromThresholds(points, rules::RulesParams{}.levelFactor);
}

std::span<const std::string> LevelTitles()
{
    // Converted once, on first use; the static vector keeps the returned span valid afterwards.
    static const std::vector<std::string> titles = [] {
        std::vector<std::string> gbk;
        for (const char* t : kTitles)
            gbk.push_back(plat::Utf8ToGbk(t));
        return gbk;
    }();
    return titles;
}

std::string LevelTitle(int level)
{
    const auto titles = LevelTitles();
    // Levels outside the table give an empty title.
    return level >= 0 && level < static_cast<int>(titles.size())
               ? titles[static_cast<std::size_t>(level)]
               : std::string();
}

std::string TitleListText()
{
    std::string text;
    for (const std::string& t : LevelTitles())
        text += (text.empty() ? "" : "|") + t;
    return text;
}

} // namespace standin
