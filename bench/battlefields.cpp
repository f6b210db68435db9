#include "bench/battlefields.h"

namespace bench {

namespace {

// Draw numbers counted from 1, as the battlefield takes them; every draw not
// set is 0.5.
class DrawList {
public:
    DrawList() { m_draws.fill(0.5f); }
    DrawList& set(int n, float r)
    {
        m_draws[static_cast<std::size_t>(n - 1)] = r;
        return *this;
    }
    [[nodiscard]] const ScriptedDraws::Draws& draws() const { return m_draws; }

private:
    ScriptedDraws::Draws m_draws{};
};

} // namespace

ScriptedDraws::Draws largest_battlefield()
{
    return DrawList{}
        .set(1, highest_draw)  // wind speed 69
        .set(2, 0)             // wind direction 1: blows to the right
        .set(27, 0)            // S = 2000
        .set(28, 0)            // G = 2500
        .set(29, highest_draw) // W1 just under 5000: 167 rising points
        .set(30, 0)            // H1 = 1000
        .set(31, 0)            // green cannon at 550
        .set(32, highest_draw) // W2 just under 2994.5: 100 falling points
        .set(33, 0)            // H2 = 1000
        .set(34, 0)            // red cannon as far left as it goes
        .set(35, 0)            // green starts
        .draws();
}

ScriptedDraws::Draws example_shot_battlefield()
{
    return DrawList{}
        .set(1, 0)             // wind speed 20
        .set(2, 0)             // wind direction 1: blows to the right
        .set(27, 0)            // S = 2000
        .set(28, highest_draw) // G = 4000: green shoots from high ground
        .set(29, 0.5f)         // W1 = 3000
        .set(30, 0)            // H1 = 1000
        .set(31, 0)            // green cannon at 550
        .set(32, 0)            // W2 = 1000
        .set(33, 0.5f)         // H2 = 2000: the right ground far below
        .set(34, 0)            // red cannon as far left as it goes
        .set(35, 0)            // green starts
        .draws();
}

} // namespace bench
