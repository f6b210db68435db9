// Zwack Pliff: reads the command line, then opens the main window on its
// title screen and runs it until Quit or the close box ends the program.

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
#include "ui/playback_rounds.h"
#include "ui/qt_start_guard.h"
#include "ui/quoted.h"

#include <QApplication>
#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace {

std::string_view environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

// What the program was started with: Qt takes its own options from argc
// and argv, and is told beforehand what it is asked for.
struct ProgramStart {
    int& argc;
    char** argv;
    std::vector<std::string_view> args;
    ui::DisplayEnvironment env;
};

// A file name as typed, whatever its encoding, as Qt opens it.
QString file_name(const std::string& typed)
{
    return QFile::decodeName(QByteArray::fromStdString(typed));
}

// ---- Where the rounds come from.

// The sources the choice is made from; they outlive the window.
struct RoundSources {
    explicit RoundSources(const game::Clock& clock) : local(random, clock) {}
    game::UniformRandom random;
    game::RandomRounds local;
    std::optional<ui::PlaybackRounds> playback;
    std::optional<game::DealtRounds> dealt;
};

// A played-back match's own rounds, or in network play the rounds one game
// dealt to both, or this machine's.
game::RoundSource& round_source(RoundSources& sources, const record::Match* playback, bool network)
{
    if (playback)
        sources.playback.emplace(playback->events, sources.local);
    if (network)
        sources.dealt.emplace(sources.local);
    return sources.playback ? static_cast<game::RoundSource&>(*sources.playback)
           : sources.dealt  ? static_cast<game::RoundSource&>(*sources.dealt)
                            : sources.local;
}

// ---- Qt and the window.

// Starts Qt, then has `run` build the window and run it; exit_no_display,
// with a line saying why, when Qt can open none.
int run_with_qt(ProgramStart& start, const std::function<int(RoundSources&, game::Clock&)>& run)
{
    ui::FontWarmUp fonts;
    // Before the window is built: a platform without a screen would crash
    // in its constructor, a visual the X screen lacks in its creation.
    ui::QtStartGuard guard(start.args, start.env);
    QApplication app(start.argc, start.argv);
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

    // Built before, so it outlives, all that holds on to it.
    game::SystemClock clock;
    RoundSources sources(clock);
    fonts.wait();
    return run(sources, clock);
}

void show(ui::MainWindow& main_window)
{
    main_window.show();
    main_window.centre_on_screen();
}

// ---- The modes.

// --replay FILE --verify: the match checked with no window at all.
int verify(const std::string& file)
{
    const ui::ReplayCheck check = ui::check_replay(file);
    std::fputs(check.line.c_str(), check.status == 0 ? stdout : stderr);
    return check.status;
}

// --replay FILE: the recorded match played back in the window, read whole
// before the window opens.
int replay(ProgramStart& start, const std::string& file)
{
    const record::ReadMatch read = record::read_match_file(file_name(file), ui::this_game_header());
    if (!read.match) {
        std::fputs(("zwackpliff: " + ui::quoted(file) + ": " + read.error + "\n").c_str(), stderr);
        return 1;
    }
    return run_with_qt(start, [&](RoundSources& sources, game::Clock& clock) {
        ui::MainWindow main_window(round_source(sources, &*read.match, false), clock);
        ui::MatchPlayer player(main_window, *sources.playback, [file](const game::ReplayVerdict& verdict) {
            std::fputs(ui::playback_line(file, verdict).c_str(), stderr);
        });
        show(main_window);
        return QApplication::exec();
    });
}

// Hosts or joins over the link once the window shows.
using StartLink = std::function<void(ui::NetworkPlay&)>;

// A match played in the window: by two people, or with the computer, maybe
// recorded, maybe over the network, which `start_link`, when given, hosts
// or joins at once.
int play(ProgramStart& start, const ui::Options& options, const StartLink& start_link = {})
{
    std::optional<record::MatchWriter> record;
    if (options.record) {
        std::string error;
        record = record::MatchWriter::open(file_name(*options.record), ui::this_game_header(), error);
        if (!record) {
            std::fputs(ui::cannot_write_match(*options.record, error).text.c_str(), stderr);
            return ui::exit_usage;
        }
    }
    return run_with_qt(start, [&](RoundSources& sources, game::Clock& clock) {
        ui::MainWindow main_window(round_source(sources, nullptr, options.network), clock);
        std::optional<ui::MatchRecording> recording;
        if (record)
            recording.emplace(main_window.game(), std::move(*record), main_window, file_name(*options.record));
        std::optional<ui::ComputerOpponent> computer;
        if (options.computer != ui::ComputerSides::none)
            computer.emplace(main_window, options.computer, options.skill, std::random_device{}());
        // Over the network the computer is alone at this keyboard.
        if (computer && options.network)
            computer->close_round_messages();
        std::optional<ui::NetworkPlay> network;
        if (sources.dealt)
            network.emplace(main_window, *sources.dealt, options.code, recording ? &*recording : nullptr);
        if (network && computer)
            network->play_computer(*computer);
        show(main_window);
        if (start_link)
            start_link(*network);
        return QApplication::exec();
    });
}

// --host: a match hosted at once.
int host(ProgramStart& start, const ui::Options& options)
{
    return play(start, options, [&](ui::NetworkPlay& network) { network.host(*options.host); });
}

// --connect HOST[:PORT]: the match hosted there joined at once.
int connect(ProgramStart& start, const ui::Options& options)
{
    return play(start, options, [&](ui::NetworkPlay& network) { network.join(*options.connect, options.code); });
}

} // namespace

int main(int argc, char* argv[])
{
    ProgramStart start{argc, argv, std::vector<std::string_view>(argv + 1, argv + argc),
                       {environment("QT_QPA_PLATFORM"), environment("DISPLAY"), environment("WAYLAND_DISPLAY")}};
    const ui::Start read = ui::read_command_line(start.args, start.env);
    if (const auto* exit = std::get_if<ui::Exit>(&read)) {
        std::fputs(exit->text.c_str(), exit->status == 0 ? stdout : stderr);
        return exit->status;
    }
    const ui::Options& options = std::get<ui::Options>(read);
    if (options.replay && options.verify)
        return verify(*options.replay);
    if (options.replay)
        return replay(start, *options.replay);
    if (options.host)
        return host(start, options);
    if (options.connect)
        return connect(start, options);
    return play(start, options);
}
