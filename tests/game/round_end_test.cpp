// The end of a round: the blast over the destroyed cannon, the message, the
// winner's point and the next battlefield.

#include "rig.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace game::fakes {
namespace {

struct WhoCase {
    std::int16_t who;
    Control destroyed;
    const char* message;
    Control winner_score;
    Control loser_score;
};

const WhoCase who_cases[] = {
    {2, Control::red_cannon, "Red is history", Control::green_score, Control::red_score},
    {1, Control::green_cannon, "Green eats dust !", Control::red_score, Control::green_score},
    {0, Control::green_cannon, "Green eats dust !", Control::red_score, Control::green_score},
    {-2, Control::green_cannon, "Green eats dust !", Control::red_score, Control::green_score},
    {3, Control::green_cannon, "Green eats dust !", Control::red_score, Control::green_score},
    {32767, Control::green_cannon, "Green eats dust !", Control::red_score, Control::green_score},
};

TEST(Wwf, BlastMessageScoreThenNewRoundInOrder)
{
    for (const WhoCase& c : who_cases) {
        SCOPED_TRACE(testing::Message() << "who " << c.who);
        Rig rig;
        rig.window.place(Control::green_cannon, 2000.25f, 4745.5f);
        rig.window.place(Control::red_cannon, 10120.75f, 4635.25f);
        rig.window.state(Control::explosion).visible = true;
        rig.window.state(Control::ball).visible = true;
        rig.window.state(c.winner_score).text = "12";
        rig.window.state(c.loser_score).text = "0";
        const float cannon_left = rig.window.left(c.destroyed);
        const float cannon_top = rig.window.top(c.destroyed);
        bool checked_at_message = false;
        rig.window.on_message_box = [&](std::string_view, std::string_view) {
            checked_at_message = true;
            EXPECT_TRUE(rig.window.visible(Control::blast)) << "the blast shows while the box is open";
            EXPECT_EQ(rig.window.text(c.winner_score), "12") << "the point comes after the box";
            EXPECT_EQ(rig.random.reseeds().size(), 0u);
        };
        rig.game.wwf(c.who);
        EXPECT_TRUE(checked_at_message);

        const std::vector<WindowCall>& log = rig.window.calls();
        ASSERT_GE(log.size(), 10u);
        EXPECT_EQ(log[0].kind, Kind::visible);
        EXPECT_EQ(log[0].control, Control::explosion);
        EXPECT_FALSE(log[0].on);
        EXPECT_EQ(log[1].kind, Kind::ball_tag);
        EXPECT_EQ(log[1].text, "next");
        EXPECT_EQ(log[2].kind, Kind::visible);
        EXPECT_EQ(log[2].control, Control::ball);
        EXPECT_FALSE(log[2].on);
        EXPECT_EQ(log[3].kind, Kind::top);
        EXPECT_EQ(log[3].control, Control::blast);
        EXPECT_EQ(log[3].value, cannon_top - 50);
        EXPECT_EQ(log[4].kind, Kind::left);
        EXPECT_EQ(log[4].control, Control::blast);
        EXPECT_EQ(log[4].value, cannon_left - 250);
        EXPECT_EQ(log[5].kind, Kind::visible);
        EXPECT_EQ(log[5].control, Control::blast);
        EXPECT_TRUE(log[5].on);
        EXPECT_EQ(log[6].kind, Kind::message_box);
        EXPECT_EQ(log[6].text, c.message);
        EXPECT_EQ(log[6].title, "");
        EXPECT_EQ(log[7].kind, Kind::visible);
        EXPECT_EQ(log[7].control, Control::blast);
        EXPECT_FALSE(log[7].on);
        EXPECT_EQ(log[8].kind, Kind::text);
        EXPECT_EQ(log[8].control, c.winner_score);
        EXPECT_EQ(log[8].text, "13");
        // Then the new round, which begins by switching persistent drawing on.
        EXPECT_EQ(log[9].kind, Kind::persistent_drawing);
        EXPECT_EQ(rig.random.reseeds().size(), 1u);
        EXPECT_EQ(rig.random.draws(), 35);
        EXPECT_EQ(rig.state().npoints, 155);

        EXPECT_EQ(rig.window.text(c.loser_score), "0");
        EXPECT_TRUE(rig.window.calls(Kind::text, c.loser_score).empty());
        EXPECT_EQ(rig.window.ball_tag(), "next") << "the shot clears the tag, not the round";
        EXPECT_EQ(rig.window.calls(Kind::message_box).size(), 1u);
    }
}

TEST(Wwf, RaisesTheLeadingNumberOfTheScore)
{
    const struct {
        const char* before;
        const char* after;
    } cases[] = {
        {"0", "1"},       {"12", "13"},     {"abc", "1"},     {"", "1"},
        {" 4 5", "46"},   {"7.5", "8.5"},   {"-1", "0"},      {"1e3", "1001"},
        {"12abc", "13"},  {"123456789012344", "123456789012345"},
        {"999999999999999", "1E+15"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "score \"" << c.before << "\"");
        for (std::int16_t who : {std::int16_t{2}, std::int16_t{1}}) {
            Rig rig;
            const Control winner = who == 2 ? Control::green_score : Control::red_score;
            rig.window.state(winner).text = c.before;
            rig.game.wwf(who);
            EXPECT_EQ(rig.window.text(winner), c.after);
        }
    }
}

TEST(Wwf, ScoresAddUpOverRounds)
{
    Rig rig;
    rig.game.on_new();
    rig.game.wwf(2);
    rig.game.wwf(2);
    EXPECT_EQ(rig.window.text(Control::green_score), "2");
    EXPECT_EQ(rig.window.text(Control::red_score), "0");
    rig.game.wwf(1);
    EXPECT_EQ(rig.window.text(Control::green_score), "2");
    EXPECT_EQ(rig.window.text(Control::red_score), "1");
}

} // namespace
} // namespace game::fakes
