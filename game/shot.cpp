// One shot, from the entries to the passing of the turn.

#include "game/game.h"
#include "game/layout.h"

namespace game {

namespace {

constexpr double explosion_seconds = 0.3;
constexpr float crater_radius = 210;

// Marks a shot as running, at step 0 of its flight, for as long as it
// runs, also when the end of the program unwinds it.
class ShotRunning {
public:
    ShotRunning(bool& running, std::optional<int>& step) : m_running(running), m_step(step)
    {
        m_running = true;
        m_step = 0;
    }
    ~ShotRunning()
    {
        m_running = false;
        m_step.reset();
    }
    ShotRunning(const ShotRunning&) = delete;
    ShotRunning& operator=(const ShotRunning&) = delete;

private:
    bool& m_running;
    std::optional<int>& m_step;
};

} // namespace

void Game::fire(Side side)
{
    const ShotRunning running(m_state.shot_in_flight, m_flight_step);
    const int round = m_round.number;
    const SideControls boxes = controls_of(side);
    m_window.set_persistent_drawing(false);

    // The entries, corrected in their boxes without a word.
    const ShotEntries entries = correct_entries(m_window.text(boxes.angle), m_window.text(boxes.velocity));
    if (entries.angle_replacement)
        m_window.set_text(boxes.angle, *entries.angle_replacement);
    if (entries.velocity_replacement)
        m_window.set_text(boxes.velocity, *entries.velocity_replacement);

    const Arc arc = make_arc(side, entries, m_round.battlefield.wind, sprite_box(boxes.cannon));
    const FlightEnd end = fly(side, arc, round);
    // A new round in mid-shot has set up its own turn and drawing.
    if (end == FlightEnd::round_gone)
        return;
    // A won round shows no explosion: the next battlefield is already drawn.
    if (end == FlightEnd::landed) {
        // The explosion is the shot's step after its flight's last.
        ++*m_flight_step;
        if (!show_explosion(side, round))
            return;
    }

    pass_turn();
    m_window.set_persistent_drawing(true);
}

Game::FlightEnd Game::fly(Side side, const Arc& arc, int round)
{
    m_window.set_visible(Control::ball, true);
    Flight flight(arc);
    while (const auto place = flight.next()) {
        ++*m_flight_step;
        m_window.yield();
        // New at the yield: the new round has hidden the ball, and this one
        // must not touch its battlefield.
        if (!round_goes_on(round))
            return FlightEnd::round_gone;
        move(Control::ball, place->sprite());
        const Impact impact = test_impact(m_round.battlefield.terrain, *place, side, m_round.cannons);
        if (impact.kind == Impact::Kind::crater)
            paint_craters(impact.craters());
        if (impact.kind == Impact::Kind::cannon_hit) {
            end_round(other(side));
            m_window.set_visible(Control::ball, false);
            return FlightEnd::won_round;
        }
        if (impact.ends_flight())
            break;
    }
    m_window.set_visible(Control::ball, false);
    m_round.last_landing[static_cast<std::size_t>(side)] = place(Control::ball);
    return FlightEnd::landed;
}

void Game::paint_craters(int count)
{
    m_window.set_persistent_drawing(true);
    // Centred on the ball's top-left corner, not its centre; one disc for
    // every segment struck, all at the same place.
    const TwipPoint centre = place(Control::ball);
    for (int n = 0; n < count; ++n)
        m_window.fill_disc(centre, crater_radius, sky_cyan);
}

bool Game::show_explosion(Side side, int round)
{
    const SpriteBox ball = sprite_box(Control::ball);
    const float explosion_width = layout_of(Control::explosion).box.width;
    const float left = side == Side::red ? ball.left - ball.width : ball.left - explosion_width / 2;
    move(Control::explosion, {left, ball.top - ball.height / 2});
    m_window.set_visible(Control::explosion, true);
    // A new round during the pause has hidden the explosion itself.
    if (!explosion_pause(round))
        return false;
    m_window.set_visible(Control::explosion, false);
    return true;
}

bool Game::explosion_pause(int round)
{
    const double start = m_clock.elapsed();
    do {
        m_window.yield();
        if (!round_goes_on(round))
            return false;
    } while (m_clock.elapsed() - start < explosion_seconds);
    return true;
}

} // namespace game
