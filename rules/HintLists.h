#pragma once

#include <array>
#include <cstdint>
#include <list>

#include "rules/Cards.h"

namespace rules
{

constexpr int kHintBuckets = 16;

// The structures found in one suit of a hand, filed by size: bucket 0 single cards, bucket 1
// groups (pairs, triples), bucket k >= 2 tractors of k groups. Each structure is a face-count
// array owned by its bucket; everything is freed with the object.
class HintLists
{
public:
    using Structure = std::array<std::int32_t, kListSize>;
    using Bucket = std::list<Structure>;

    Bucket& operator[](int bucket) { return m_buckets[static_cast<std::size_t>(bucket)]; }
    const Bucket& operator[](int bucket) const
    {
        return m_buckets[static_cast<std::size_t>(bucket)];
    }
    void Clear()
    {
        for (auto& b : m_buckets)
            b.clear();
    }

private:
    std::array<Bucket, kHintBuckets> m_buckets;
};

} // namespace rules
