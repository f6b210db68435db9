/*
 * Hooks into a MemoryWindow so that its calls are checked as they are reported: a box, disc, move
 * or focus change that breaks the rules ends the run through fail(), while other kinds of call
 * pass unchecked. The focus check shares reachable() with callers that ask it directly.
 */
#include "fuzz/window_checks.h"

#include "fuzz/fail.h"
#include "game/layout.h"

#include <cmath>

namespace fuzz {

namespace {

using Kind = test::WindowCall::Kind;

void check_coordinate(float twips, const char* what)
{
    if (!std::isfinite(twips) || std::fabs(twips) > coordinate_limit)
        fail(what);
}

void check_point(game::TwipPoint point, const char* what)
{
    check_coordinate(point.x, what);
    check_coordinate(point.y, what);
}

} // namespace

bool reachable(const test::MemoryWindow& window, game::Control control)
{
    const auto panel = game::layout_of(control).panel;
    return window.enabled(control) && window.visible(control) && (!panel || window.visible(*panel));
}

void check_calls(test::MemoryWindow& window)
{
    // The callback is stored in the window it refers to, so the window must stay at the same
    // address while it is set; it also replaces an earlier on_call.
    window.on_call = [&window](const test::WindowCall& call) {
        switch (call.kind) {
        case Kind::fill_box:
            check_point(call.point1, "a box corner off the playfield");
            check_point(call.point2, "a box corner off the playfield");
            break;
        // A radius may be 0 but not negative, so it has its own test: check_coordinate would
        // accept -5.
        case Kind::fill_disc:
            check_point(call.point1, "a disc centre off the playfield");
            if (!std::isfinite(call.value) || call.value < 0 || call.value > coordinate_limit)
                fail("a disc radius that is no length");
            break;
        case Kind::move:
            check_point(call.point1, "a sprite moved off the playfield");
            break;
        case Kind::focus:
            // The real window would silently leave the focus where it was.
            if (game::layout_of(call.control).kind != game::ControlKind::text_box || !reachable(window, call.control))
                fail("the focus handed to what cannot take it");
            break;
        default:
            break;
        }
    };
}

} // namespace fuzz
