/*
 * Folds a round and both score texts into one number, in a fixed order, so that two states can be
 * compared by it. Replay checks it against the digests kept in a record, so changing which values
 * go in, or their order, can make existing records fail.
 */
#include "game/match_digest.h"

#include "game/digest.h"

namespace game {

namespace {

void add_box(Digest& digest, const SpriteBox& box)
{
    digest.add(box.left).add(box.top).add(box.width).add(box.height);
}

void add_landing(Digest& digest, const std::optional<TwipPoint>& landing)
{
    // The flag goes in first, so no landing and a landing at (0, 0) feed different values.
    digest.add(landing ? 1 : 0);
    if (landing)
        digest.add(landing->x).add(landing->y);
}

} // namespace

std::uint64_t match_digest(const Round& round, std::string_view green_score, std::string_view red_score)
{
    Digest digest;
    digest.add(round.number);
    const Terrain& terrain = round.battlefield.terrain;
    digest.add(static_cast<int>(terrain.points.size()));
    for (const LandPoint& point : terrain.points)
        digest.add(static_cast<int>(point.x)).add(static_cast<int>(point.y));
    digest.add(static_cast<int>(terrain.peak.x)).add(static_cast<int>(terrain.peak.y));
    add_box(digest, round.cannons.green);
    add_box(digest, round.cannons.red);
    digest.add(round.battlefield.wind.speed).add(round.battlefield.wind.direction);
    digest.add(round.turn == Side::green ? 0 : 1);
    add_landing(digest, round.last_landing_of(Side::green));
    add_landing(digest, round.last_landing_of(Side::red));
    digest.add(green_score).add(red_score);
    return digest.value();
}

} // namespace game
