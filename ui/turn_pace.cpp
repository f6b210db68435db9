#include "ui/turn_pace.h"

#include <QTimer>

#include <cmath>
#include <utility>

namespace ui {

LastShot judge_last_shot(std::optional<game::TwipPoint> landing, const game::SpriteBox& enemy_cannon)
{
    if (!landing)
        return LastShot::none;
    const float middle = enemy_cannon.left + enemy_cannon.width / 2;
    return std::abs(landing->x - middle) <= near_miss_twips ? LastShot::near_miss : LastShot::wide_miss;
}

namespace {

// Its own stream, apart from the aim's generators seeded with the same number.
std::mt19937 own_stream(std::uint32_t seed)
{
    std::seed_seq mixed{seed, 0x70616365u};
    return std::mt19937(mixed);
}

} // namespace

TurnPace::TurnPace(std::uint32_t seed, const PaceRanges& ranges) : m_ranges(ranges), m_random(own_stream(seed))
{
}

milliseconds TurnPace::think(LastShot last)
{
    switch (last) {
    case LastShot::none:
        return draw(m_ranges.think_fresh);
    case LastShot::wide_miss:
        return draw(m_ranges.think_wide_miss);
    case LastShot::near_miss:
        return draw(m_ranges.think_near_miss);
    }
    return draw(m_ranges.think_fresh);
}

milliseconds TurnPace::key_gap()
{
    return draw(m_ranges.key_gap);
}

milliseconds TurnPace::between_boxes()
{
    return draw(m_ranges.between_boxes);
}

milliseconds TurnPace::draw(Span span)
{
    // The mean of two even draws: times near the middle of the span come
    // most often, as a person's do, and those near its ends seldom.
    const double unit = 1.0 / 4294967296.0;
    const double share = (static_cast<double>(m_random()) * unit + static_cast<double>(m_random()) * unit) / 2;
    const auto width = static_cast<double>((span.longest - span.shortest).count());
    return span.shortest + milliseconds{std::llround(share * width)};
}

namespace {

class EventLoopTimer final : public PaceTimer {
public:
    explicit EventLoopTimer(std::function<void()> on_due) : m_on_due(std::move(on_due))
    {
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { m_on_due(); });
    }
    void start(milliseconds delay) override { m_timer.start(delay); }
    void stop() override { m_timer.stop(); }

private:
    std::function<void()> m_on_due;
    QTimer m_timer;
};

class EventLoopTimers final : public PaceTimers {
public:
    [[nodiscard]] std::unique_ptr<PaceTimer> make(std::function<void()> on_due) override
    {
        return std::make_unique<EventLoopTimer>(std::move(on_due));
    }
};

} // namespace

PaceTimers& event_loop_timers()
{
    static EventLoopTimers timers;
    return timers;
}

} // namespace ui
