// The events of the main window that start the game's actions.

#include "game/game.h"

namespace game {

namespace {

constexpr int key_enter = 13;

constexpr const char* credits_text =
    "ZWACK PLIFF - a tek-demo - shamelessly ripped off from Kanonen Krieg 3000 - by Ferdinand Quibble";
constexpr const char* credits_title = "Go on, Krendle Interactive, sue me!";

} // namespace

void Game::on_form_key_press(int /*key_ascii*/)
{
    // Only the title screen listens to the window's own keys.
    if (m_window.visible(Control::title))
        generate();
}

void Game::on_intro_click()
{
    generate();
}

void Game::on_entry_key_press(Control box, int key_ascii)
{
    if (key_ascii != key_enter)
        return;
    if (box == Control::green_angle || box == Control::green_velocity) {
        controlsy(0);
        fire1();
    } else if (box == Control::red_angle || box == Control::red_velocity) {
        controlsy(0);
        fire2();
    }
}

void Game::on_command_click(Control button)
{
    if (button == Control::green_fire) {
        controlsy(0);
        fire1();
    } else if (button == Control::red_fire) {
        controlsy(0);
        fire2();
    }
}

void Game::on_new()
{
    m_window.set_text(Control::green_score, "0");
    m_window.set_text(Control::red_score, "0");
    generate();
}

void Game::on_quit()
{
    m_window.end_program();
}

void Game::on_credits()
{
    m_window.message_box(credits_text, credits_title);
}

} // namespace game
