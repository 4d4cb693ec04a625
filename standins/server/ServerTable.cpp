/*
 * Keeps who sits, who watches and who is ready at one table. Client id 0 stands for a free chair,
 * so it is refused as a player or looker-on. Chair numbers are range-checked before they index the
 * arrays, and a bad one gives a neutral answer instead of an error. A ready mark exists only on an
 * occupied chair, because seating and unseating both clear it and SetReady ignores free chairs.
 */
#include "standins/server/ServerTable.h"

#include <algorithm>

namespace srv
{
namespace
{

bool ValidChair(int chair)
{
    return chair >= 0 && chair < kChairs;
}

} // namespace

ClientId ServerTable::ChairClient(int chair) const
{
    return ValidChair(chair) ? m_chairs[static_cast<std::size_t>(chair)] : 0;
}

int ServerTable::FreeChair() const
{
    for (int c = 0; c < kChairs; ++c) {
        if (m_chairs[static_cast<std::size_t>(c)] == 0)
            return c;
    }
    return -1;
}

// Never replaces a sitting client: the chair must be freed with Unseat first. The ready mark is
// cleared so that a newcomer has to declare himself.
bool ServerTable::SeatAt(int chair, ClientId client)
{
    if (!ValidChair(chair) || client == 0 || ChairClient(chair) != 0)
        return false;
    m_chairs[static_cast<std::size_t>(chair)] = client;
    m_ready[static_cast<std::size_t>(chair)] = false;
    return true;
}

void ServerTable::Unseat(int chair)
{
    if (!ValidChair(chair))
        return;
    m_chairs[static_cast<std::size_t>(chair)] = 0;
    m_ready[static_cast<std::size_t>(chair)] = false;
}

int ServerTable::SeatedCount() const
{
    return static_cast<int>(
        std::count_if(m_chairs.begin(), m_chairs.end(), [](ClientId c) { return c != 0; }));
}

// Refuses a client already watching, so that Members does not list a looker-on twice, and refuses
// a ninth one. Whether the client also holds a chair is not checked here.
bool ServerTable::AddLookerOn(ClientId client)
{
    if (client == 0 || static_cast<int>(m_lookersOn.size()) >= kMaxLookersOn ||
        std::find(m_lookersOn.begin(), m_lookersOn.end(), client) != m_lookersOn.end())
        return false;
    m_lookersOn.push_back(client);
    return true;
}

void ServerTable::RemoveLookerOn(ClientId client)
{
    std::erase(m_lookersOn, client);
}

std::vector<ClientId> ServerTable::Members() const
{
    std::vector<ClientId> members;
    for (const ClientId c : m_chairs) {
        if (c != 0)
            members.push_back(c);
    }
    members.insert(members.end(), m_lookersOn.begin(), m_lookersOn.end());
    return members;
}

bool ServerTable::IsReady(int chair) const
{
    return ValidChair(chair) && m_ready[static_cast<std::size_t>(chair)];
}

void ServerTable::SetReady(int chair, bool ready)
{
    if (ValidChair(chair) && ChairClient(chair) != 0)
        m_ready[static_cast<std::size_t>(chair)] = ready;
}

} // namespace srv
