/*
 * Gives the five sprites their starting boxes and visibility and both scores the text "0", while
 * controls not named here keep the defaults of Item.
 */
#include "bench/still_window.h"

namespace bench {

using game::Control;

StillWindow::StillWindow()
{
    // The sprites the game measures, at their design places and sizes.
    struct Place {
        Control control;
        float left, top, width, height;
        bool shown;
    };
    static constexpr Place places[] = {
        {Control::green_cannon, 3495, 4320, 525, 1005, true},
        {Control::red_cannon, 8040, 4335, 540, 990, true},
        {Control::explosion, 11190, 2040, 540, 525, false},
        {Control::ball, 11325, 1455, 255, 255, false},
        {Control::blast, 0, 0, 1200, 1065, false},
    };
    // Each entry lands at its control's own index, so the table's order is free; the last two
    // values are enabled and an empty text.
    for (const Place& p : places)
        m_items[static_cast<std::size_t>(p.control)] = {p.left, p.top, p.width, p.height, p.shown, true, {}};
    at(Control::green_score).text = "0";
    at(Control::red_score).text = "0";
}

} // namespace bench
