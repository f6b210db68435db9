// One shot, from the entries to the passing of the turn.

#include "game/game.h"
#include "game/layout.h"

namespace game {

namespace {

constexpr double explosion_seconds = 0.3;
constexpr float crater_radius = 210;

// Counts a shot as in flight for as long as it runs, also when the end of
// the program unwinds it.
class InFlight {
public:
    explicit InFlight(int& count) : m_count(count) { ++m_count; }
    ~InFlight() { --m_count; }
    InFlight(const InFlight&) = delete;
    InFlight& operator=(const InFlight&) = delete;

private:
    int& m_count;
};

} // namespace

void Game::fire(Side side)
{
    const InFlight in_flight(m_state.shots_in_flight);
    const SideControls boxes = controls_of(side);
    m_window.set_persistent_drawing(false);

    // The entries, corrected in their boxes without a word.
    const ShotEntries entries = correct_entries(m_window.text(boxes.angle), m_window.text(boxes.velocity));
    if (entries.angle_replacement)
        m_window.set_text(boxes.angle, *entries.angle_replacement);
    if (entries.velocity_replacement)
        m_window.set_text(boxes.velocity, *entries.velocity_replacement);

    const Arc arc = make_arc(side, entries, m_state.battlefield.wind, sprite_box(boxes.cannon));
    const bool won = fly(side, arc);
    // A won round shows no explosion: the next battlefield is already drawn.
    if (!won)
        show_explosion(side);

    pass_turn();
    m_window.set_persistent_drawing(true);
}

bool Game::fly(Side side, const Arc& arc)
{
    m_window.set_visible(Control::ball, true);
    Flight flight(arc);
    bool won = false;
    while (const auto place = flight.next()) {
        m_window.yield();
        move(Control::ball, place->sprite());
        // The terrain and the cannons as they stand now: a new round in
        // mid-flight lets the ball fly on over the new battlefield.
        const Impact impact = test_impact(m_state.battlefield.terrain, *place, side, cannons());
        if (impact.kind == Impact::Kind::crater)
            paint_craters(impact.craters());
        if (impact.kind == Impact::Kind::cannon_hit) {
            end_round(other(side));
            won = true;
        }
        if (impact.ends_flight())
            break;
    }
    m_window.set_visible(Control::ball, false);
    if (!won)
        m_state.last_landing[static_cast<std::size_t>(side)] = place(Control::ball);
    return won;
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

void Game::show_explosion(Side side)
{
    const SpriteBox ball = sprite_box(Control::ball);
    const float explosion_width = layout_of(Control::explosion).box.width;
    const float left = side == Side::red ? ball.left - ball.width : ball.left - explosion_width / 2;
    move(Control::explosion, {left, ball.top - ball.height / 2});
    m_window.set_visible(Control::explosion, true);
    explosion_pause();
    m_window.set_visible(Control::explosion, false);
}

void Game::explosion_pause()
{
    const double start = m_clock.elapsed();
    do {
        m_window.yield();
    } while (m_clock.elapsed() - start < explosion_seconds);
}

} // namespace game
