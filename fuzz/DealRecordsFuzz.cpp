// Reads arbitrary bytes as each deal record the client or the server takes from a peer; whatever
// a reader accepts must write back at its size and read again to the same record (text fields
// come back NUL-terminated, so the first write may differ from the input there).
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
    R again;
    if (out.size() != size || !again.Read(out) || again.Write() != out)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> bytes(data, size);
    RoundTrip<rules::GameStartRecord>(bytes, rules::GameStartRecord::kSize);
    RoundTrip<rules::GameSnapshotRecord>(bytes, rules::GameSnapshotRecord::kSize);
    RoundTrip<rules::GameResultRecord>(bytes, rules::GameResultRecord::kSize);
    RoundTrip<rules::PlayRequestRecord>(bytes, size);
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
