#pragma once
// The random source of a game playing a match with another over the
// network: the rounds both games begin come from draws fed to it in the
// match's order, so both play the same battlefields. With nothing fed, it
// is the local source, as at one keyboard.

#include "game/random_source.h"
#include "game/round.h"

#include <deque>

namespace game {

class FedDraws final : public RandomSource {
public:
    explicit FedDraws(RandomSource& local) : m_local(local) {}

    // The draws of a round still to begin, after those fed before.
    void feed(const RoundDraws& draws) { m_fed.push_back(draws); }
    [[nodiscard]] std::size_t waiting() const { return m_fed.size(); }
    // Drops what was fed and not yet taken: a new match deals its own.
    void discard_fed() { m_fed.clear(); }
    // A fresh round's draws from the local source, as a game at one
    // keyboard would draw them for this seed; nothing is fed.
    [[nodiscard]] RoundDraws draw_fresh(float seed);

    // Takes the next fed round's draws, or reseeds the local source.
    void reseed(float seed) override;
    float next() override;

private:
    RandomSource& m_local;
    std::deque<RoundDraws> m_fed;
    // The round being drawn now, while it came fed.
    RoundDraws m_current{};
    int m_next = round_draw_count;
    bool m_from_fed = false;
};

} // namespace game
