#include "framework/GameNotify.h"

#include "framework/NotifyTargets.h"

CGameNotify::~CGameNotify() = default;

void CGameNotify::OnNotify(int id, const std::uint8_t* body, std::size_t length)
{
    (void)id;
    (void)body;
    (void)length;
}

std::optional<std::size_t> CGameNotify::MinimumLength(int /*id*/)
{
    return std::nullopt;
}

bool CGameNotify::Dispatch(int /*id*/, std::span<const std::uint8_t> /*body*/)
{
    return false;
}

void CGameNotify::ShowEndBox(const std::string& /*text*/, int /*seconds*/, int /*extraHeight*/) {}

#define RUVO_STUB(name)                                                                            \
    void CGameNotify::name(std::span<const std::uint8_t>) {}
RUVO_STUB(OnScoresUpdate)
RUVO_STUB(OnTableGameOver)
RUVO_STUB(OnChatText)
RUVO_STUB(OnServerText)
RUVO_STUB(OnCallPlayer)
RUVO_STUB(OnHallNotice)
RUVO_STUB(OnLookerOnLeft)
RUVO_STUB(OnSilverShort)
RUVO_STUB(OnPointsShort)
RUVO_STUB(OnPointsOverLimit)
RUVO_STUB(OnPlayerRoundLimit)
RUVO_STUB(OnTableRoundLimit)
RUVO_STUB(OnOpenHoursOver)
RUVO_STUB(OnServerMessage)
RUVO_STUB(OnFinalResult)
RUVO_STUB(OnCofferTransfer)
RUVO_STUB(OnTableChanged)
RUVO_STUB(OnAmuletUsed)
RUVO_STUB(OnPlayerSeated)
RUVO_STUB(OnPlayerLeft)
RUVO_STUB(OnRandomSeated)
RUVO_STUB(OnRandomSeatExtra)
