/*
 * Builds a round's starting state from a number and a set of draws, which draw_round takes
 * beforehand.
 */
#include "game/layout.h"
#include "game/round.h"

namespace game {

Side starting_side(float draw)
{
    // A draw of 0.2 gives 1.6 and so green; 0.5 gives 2.5 and so red.
    const float turn = draw * 3 + 1;
    return turn <= 2 ? Side::green : Side::red;
}

Round make_round(int number, const RoundDraws& draws)
{
    Round round;
    round.number = number;
    round.battlefield = make_battlefield(BattlefieldDraws(draws.data(), battlefield_draw_count), cannon_heights());
    round.cannons = cannons_standing_on(round.battlefield);
    round.turn = starting_side(draws.back());
    return round;
}

RoundDraws draw_round(RandomSource& random)
{
    RoundDraws draws{};
    for (float& r : draws)
        r = random.next();
    return draws;
}

} // namespace game
