#pragma once
// A game on which the impact test runs by hand: the land as a test lays it,
// the cannons out of the way.

#include "rig.h"
#include "side.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace game::fakes {

class ImpactFixture : public testing::Test {
protected:
    void SetUp() override
    {
        // Both cannons stand with their bottom on the baseline, far from every
        // test position: neither flat ground nor a cannon matches unless placed.
        rig.window.place(Control::green_cannon, -20000, 9000 - 1005);
        rig.window.place(Control::red_cannon, 20000, 9000 - 990);
        rig.window.place(Control::ball, 0, 0);
    }

    void land(const std::vector<LandPoint>& points, std::int16_t peak_x)
    {
        GameState& m = rig.state();
        int i = 0;
        for (LandPoint p : points)
            m.land[++i] = p;
        m.npoints = static_cast<std::int16_t>(i);
        m.peak = {peak_x, 0};
    }

    // detect for green's shot, detect2 for red's.
    void detect(Side shooter)
    {
        if (shooter == Side::green)
            rig.game.detect();
        else
            rig.game.detect2();
    }

    std::vector<LandPoint> vertices() const
    {
        std::vector<LandPoint> out;
        const GameState& m = rig.game.state();
        for (int i = 1; i <= m.npoints; ++i)
            out.push_back(m.land[i]);
        return out;
    }

    Rig rig;
};

} // namespace game::fakes
