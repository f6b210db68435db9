#pragma once
// Whole rounds on plain values, as the game plays them: two shooters take
// turns on one battlefield, each ball flown over the terrain as it stands
// with the craters of both, until one strikes the enemy cannon or a bound
// of shots is reached. For the tests of the computer's play.

#include "game/computer_player.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <vector>

namespace rounds {

using game::Side;

// A round's battlefield, its cannons and the side that starts it.
using Field = game::Round;

// The round the game would draw from its own random source.
Field make_field(std::uint32_t seed);

// Whether the search, with no bound on its work or with this many turns'
// budgets, finds a shot of `side`'s that hits on the battlefield as drawn.
bool hittable_by(const Field& field, Side side, std::optional<int> turns = std::nullopt);

// Anything that types shots.
class Shooter {
public:
    virtual ~Shooter() = default;
    virtual game::TypedShot choose(const game::Round& round) = 0;
};

class Computer final : public Shooter {
public:
    Computer(Side side, int skill, std::uint32_t seed) : m_player(side, skill, seed) {}
    game::TypedShot choose(const game::Round& round) override { return m_player.choose(round); }

private:
    game::ComputerPlayer m_player;
};

// A person who brackets by where the balls land: starts near 45 degrees
// with a rough guess of the velocity, corrects the velocity by the miss,
// halves the correction each time a ball crosses the target, and raises
// the angle when the hill is in the way.
class BracketingPerson final : public Shooter {
public:
    BracketingPerson(Side side, std::uint32_t seed) : m_side(side), m_random(seed) {}
    game::TypedShot choose(const game::Round& round) override;

private:
    Side m_side;
    std::mt19937 m_random;
    int m_angle = 45;
    double m_velocity = 0;
    double m_step = 0;
    int m_last_side = 0;
};

struct Shot {
    Side side;
    game::TypedShot typed;
    std::uint64_t terrain; // the fingerprint of the terrain it flew over
    std::optional<game::TwipPoint> landing;
};

struct Round {
    std::optional<Side> winner;
    std::vector<Shot> shots;
    // Shots `side` fired, up to and with its hit.
    [[nodiscard]] int shots_of(Side side) const;
};

// Plays until a hit or `shot_limit` shots in all. `round_number` is the
// number of the round the shooters see (a long run counts them on); alone, only one
// side shoots.
Round play(const Field& field, Shooter& green, Shooter& red, int shot_limit, int round_number = 1);
Round play_alone(const Field& field, Side side, Shooter& shooter, int shot_limit);

} // namespace rounds
