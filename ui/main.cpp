// Zwack Pliff: reads the command line, then opens the main window on its
// title screen and runs it until Quit or the close box ends the program.

#include "game/fed_draws.h"
#include "game/system_clock.h"
#include "game/uniform_random.h"
#include "ui/command_line.h"
#include "ui/computer_opponent.h"
#include "ui/font_warm_up.h"
#include "ui/main_window.h"
#include "ui/match_player.h"
#include "ui/match_recording.h"
#include "ui/network_play.h"
#include "ui/replay_check.h"
#include "ui/playback_draws.h"
#include "ui/qt_start_guard.h"
#include "ui/quoted.h"

#include <QApplication>
#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <string_view>
#include <variant>
#include <vector>

namespace {

std::string_view environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

} // namespace

int main(int argc, char* argv[])
{
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    const ui::DisplayEnvironment env{environment("QT_QPA_PLATFORM"), environment("DISPLAY"),
                                     environment("WAYLAND_DISPLAY")};
    const ui::Start start = ui::read_command_line(args, env);
    if (const auto* exit = std::get_if<ui::Exit>(&start)) {
        std::fputs(exit->text.c_str(), exit->status == 0 ? stdout : stderr);
        return exit->status;
    }
    const ui::Options options = std::get<ui::Options>(start);
    if (options.replay && options.verify) {
        const ui::ReplayCheck check = ui::check_replay(*options.replay);
        std::fputs(check.line.c_str(), check.status == 0 ? stdout : stderr);
        return check.status;
    }
    // A match to play back is read whole before any window opens.
    std::optional<record::Match> playback;
    if (options.replay) {
        record::ReadMatch read = record::read_match_file(
            QFile::decodeName(QByteArray::fromStdString(*options.replay)), ui::this_game_header());
        if (!read.match) {
            std::fputs(("zwackpliff: " + ui::quoted(*options.replay) + ": " + read.error + "\n").c_str(), stderr);
            return 1;
        }
        playback = std::move(read.match);
    }
    std::optional<record::MatchWriter> record;
    if (options.record) {
        std::string error;
        record = record::MatchWriter::open(QFile::decodeName(QByteArray::fromStdString(*options.record)),
                                           ui::this_game_header(), error);
        if (!record) {
            std::fputs(ui::cannot_write_match(*options.record, error).text.c_str(), stderr);
            return ui::exit_usage;
        }
    }

    ui::FontWarmUp fonts;
    // Before the window is built: a platform without a screen would crash
    // in its constructor, a visual the X screen lacks in its creation.
    ui::QtStartGuard guard(args, env);
    QApplication app(argc, argv);
    if (const auto line = guard.finish()) {
        std::fputs(line->c_str(), stderr);
        return ui::exit_no_display;
    }

    // The application's title, for message boxes without one of their own.
    // Set as the name, not the display name, which the platform would append
    // to the window's caption.
    QApplication::setApplicationName("Zwack Pliff");
    // Lets the desktop match the window to its menu entry and icon.
    QGuiApplication::setDesktopFileName("org.zwackpliff.ZwackPliff");

    game::UniformRandom random;
    game::SystemClock clock;
    fonts.wait();
    std::optional<ui::PlaybackDraws> playback_draws;
    if (playback)
        playback_draws.emplace(playback->events, random);
    // Network play deals the rounds of both games from one of them.
    std::optional<game::FedDraws> shared_draws;
    if (options.network)
        shared_draws.emplace(random);
    game::RandomSource& draws = playback_draws ? static_cast<game::RandomSource&>(*playback_draws)
                                : shared_draws ? static_cast<game::RandomSource&>(*shared_draws)
                                               : random;
    ui::MainWindow main_window(draws, clock);
    std::optional<ui::MatchRecording> recording;
    if (record)
        recording.emplace(main_window.game(), std::move(*record), main_window,
                          QFile::decodeName(QByteArray::fromStdString(*options.record)));
    std::optional<ui::ComputerOpponent> computer;
    if (options.computer != ui::ComputerSides::none)
        computer.emplace(main_window, options.computer, options.skill, std::random_device{}());
    // Over the network the computer is alone at this keyboard.
    if (computer && options.network)
        computer->close_round_messages();
    std::optional<ui::MatchPlayer> player;
    if (playback_draws)
        player.emplace(main_window, *playback_draws, [file = *options.replay](const game::ReplayVerdict& verdict) {
            std::fputs(ui::playback_line(file, verdict).c_str(), stderr);
        });
    std::optional<ui::NetworkPlay> network;
    if (shared_draws)
        network.emplace(main_window, *shared_draws, clock, options.code, recording ? &*recording : nullptr);
    if (network && computer)
        network->play_computer(*computer);
    main_window.show();
    main_window.centre_on_screen();
    if (options.host)
        network->host(*options.host);
    if (options.connect)
        network->join(*options.connect, options.code);
    return QApplication::exec();
}
