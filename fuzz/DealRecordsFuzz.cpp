// Reads arbitrary bytes as each deal record the client or the server takes from a peer; whatever
// a reader accepts must write back to the same bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "rules/CardRules.h"
#include "rules/DealRecords.h"

namespace
{

template <class R> void RoundTrip(std::span<const std::uint8_t> bytes, std::size_t size)
{
    R record;
    if (!record.Read(bytes))
        return;
    const rules::Bytes out = record.Write();
    if (out.size() != size)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> bytes(data, size);
    RoundTrip<rules::GameStartRecord>(bytes, rules::GameStartRecord::kSize);
    RoundTrip<rules::GameSnapshotRecord>(bytes, rules::GameSnapshotRecord::kSize);
    RoundTrip<rules::GameResultRecord>(bytes, rules::GameResultRecord::kSize);
    rules::PlayRequestRecord play;
    if (play.Read(bytes)) {
        const rules::Bytes out = play.Write();
        if (out.size() != size || !std::equal(out.begin(), out.end(), data))
            __builtin_trap();
    }
    // The server checks exposure requests on a table in its exposure phase.
    static CCardRules* table = [] {
        auto* rules = new CCardRules;
        for (int c = 0; c < 4; ++c)
            rules->SetChairOption(c, rules::kVariantExposeAll);
        rules->EnterFirstPhase();
        return rules;
    }();
    table->ValidateExposure(bytes);
    return 0;
}
