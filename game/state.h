#pragma once
// The game state that every procedure shares. Everything starts zero, false
// or empty, and nothing sets it before the first round.

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>

namespace game {

// A point of the playfield in whole twips, x to the right, y downwards.
struct LandPoint {
    std::int16_t x = 0;
    std::int16_t y = 0;
    friend constexpr bool operator==(LandPoint, LandPoint) = default;
};

// An array indexed First..Last, as the game counts its points and cannons.
template <typename T, int First, int Last>
class IndexedArray {
public:
    static constexpr int first = First;
    static constexpr int last = Last;

    constexpr T& operator[](int i)
    {
        assert(i >= First && i <= Last);
        return m_items[static_cast<std::size_t>(i - First)];
    }
    constexpr const T& operator[](int i) const
    {
        assert(i >= First && i <= Last);
        return m_items[static_cast<std::size_t>(i - First)];
    }

private:
    std::array<T, static_cast<std::size_t>(Last - First + 1)> m_items{};
};

struct GameState {
    // The terrain outline: entries 1..npoints are the mountain's two flanks,
    // x strictly increasing. Entries past npoints are leftovers, never read.
    IndexedArray<LandPoint, 1, 2000> land;
    std::int16_t npoints = 0;
    // 1: the green cannon lcanon, 2: the red cannon rcanon. x is the sprite's
    // Left, y the height of its top edge above the baseline.
    IndexedArray<LandPoint, 1, 2> canpos;
    LandPoint peak;
    // The ball's left and top edge at the current flight step.
    std::int16_t ballx = 0;
    std::int16_t bally = 0;
    // Green's turn while turn <= 2, red's while turn > 2.
    float turn = 0;
    // A whole number from 20 to 69.
    float windspeed = 0;
    // In [1, 4); 3 or more blows to the left.
    float winddir = 0;
    // 1 when the current shot has ended on an impact.
    std::int16_t hitflag = 0;
    // Whether the last network command was Host...; nothing reads it.
    bool hosting = false;
};

} // namespace game
