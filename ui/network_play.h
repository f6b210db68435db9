#pragma once
// Network play in the window: one match with a game on another machine.
// Hosting, this game plays green, deals the rounds and numbers every input;
// joining, it plays red. It wires the link to the shared match, the window's
// moves into the match, and tells the player in words what the link does:
// paired, lost and waiting, back, left, refused, out of step.
//
// The match's name and key come from the first pairing; after a drop the
// joiner takes its seat again with the key, for LinkTimes::come_back_within.
// Only this game's own digest comparison writes the match down as out of
// step; the other game's failure is shown as its words and writes nothing.
//
// Only built when the player asks for network play; without it the window
// and its two idle sockets are exactly as they always were.

#include "game/round_source.h"
#include "game/shared_match.h"
#include "net/game_publisher.h"
#include "net/host_link.h"
#include "net/join_link.h"
#include "net/link_times.h"
#include "net/peer_connection.h"
#include "ui/command_line.h"
#include "ui/move_gate.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class QMessageBox;

namespace ui {

class ComputerOpponent;
class MainWindow;
class MatchRecording;
class NetworkDialogs;

class NetworkPlay final : public QObject, public MoveGate, public game::MatchOutbox {
public:
    // `code`: the pairing code given on the command line, used instead of a
    // fresh one when hosting and instead of asking when joining.
    // `recording`, when the match is recorded: it starts over with a match
    // begun from a game in progress.
    // `rounds`: the window's game takes its rounds from it, and a match
    // deals them there.
    NetworkPlay(MainWindow& window, game::DealtRounds& rounds, std::optional<std::string> code,
                MatchRecording* recording = nullptr, net::LinkTimes times = {});
    ~NetworkPlay() override;

    // Starts hosting, as Host... does; the dialog shows the code. While the
    // match is paused, a new code instead: whoever pairs with it takes the
    // other player's seat, and the old code no longer pairs.
    void host(const HostOption& where);
    // Connects to the host, as Connect... does; without a code at hand the
    // Connect dialog asks for it.
    void join(const ConnectOption& where, std::optional<std::string> code);
    // The computer plays this machine's side: it fires only when the match
    // lets it, and with the computer at the other end too the host gives up
    // a round after as many shots as the demo does.
    void play_computer(ComputerOpponent& computer);

    // The port hosting listens on, once it does: the one asked for, or the
    // system's choice for port 0.
    [[nodiscard]] quint16 hosting_port() const { return m_host ? m_host->port() : 0; }
    // The match's state, for tests and the window.
    [[nodiscard]] const game::SharedMatch* match() const { return m_match.get(); }
    [[nodiscard]] bool playing() const { return m_match && !m_match->detached(); }

    // MoveGate
    void fire(const game::ShotFired& shot) override;
    void new_game() override;
    void after_event() override;

    // MatchOutbox
    void send_input(std::int64_t number, const game::MatchInput& input) override;
    void send_proposal(std::int64_t seen, const game::MatchInput& input) override;
    void send_stale(std::int64_t seen) override;
    void send_digest(std::int64_t number, std::uint64_t digest) override;
    void send_box_closed(std::int64_t number) override;

private:
    void host_from_menu();
    void connect_from_menu();
    // Hosting anew: the link listening, the dialog with the code, the game announced.
    void start_hosting(const HostOption& where);
    void make_host_link(const QHostAddress& address, quint16 port, const std::string& code);
    // The web page on the port after hosting's, while this game hosts, and
    // its address in the Host dialog (where the page is built in).
    void serve_web_page(const QHostAddress& address);
    void show_web_page(const QHostAddress& address);
    void make_join_link(const ConnectOption& where, const std::string& code);
    void paired(net::PeerConnection* connection);
    void listen_to(net::PeerConnection& connection);
    // What the link (or one of its timers) says, acted on at once, and then
    // the window looks at the game. Said from inside a call this game makes
    // to the link (talk()), it waits for the event loop instead: a send may
    // flush a long batch into a socket found closed and read the other
    // game's last messages there and then, and a message that cannot travel
    // or a fail() ends the link at once. Sends go out from inside the
    // match's pump, which must never hear the link from inside itself.
    template <typename Heard>
    void from_link(Heard heard);
    // Every send, fail() and leave() of the paired connection goes through
    // here (see from_link()).
    template <typename Call>
    void talk(Call&& call);
    void send(const net::Message& message);
    void fail_link(net::PeerConnection& connection, const std::string& reason,
                   std::optional<int> out_of_step_shot = std::nullopt);
    void dispatch(const net::Message& message);
    // Joiner: counts what a start promised off, breaking the link when it is
    // not what was promised; false once broken.
    bool keep_promise(const net::Message& message);
    void to_match(const net::Message& message);
    void joined(const net::Join& join);
    void resume_joiner(net::PeerConnection& connection, const net::Join& join);
    void started(const net::Start& start);
    void start_joined_match(net::PeerConnection& connection, const net::Start& start);
    void lost(const QString& reason);
    void left();
    void failed(const QString& reason);
    // Before any match: the pairing or the connection did not get through.
    void failed_to_pair(const QString& reason);
    void peer_failed(const QString& reason, std::optional<int> out_of_step_shot);
    void stopped(const game::MatchStopped& why);
    // This game's own comparison found the games apart: the match written
    // down, and said so.
    void tell_out_of_step(const game::MatchStopped& why);
    // Nobody wins the round the games disagree on: a new one begins here,
    // unless a shot or a box still holds the game.
    void begin_disputed_round();
    void begin_match(game::MatchRole role, std::string name);
    void end_match();
    void resumed();
    void did_not_come_back();
    // Joiner: the inputs a start promised have not all come.
    void promise_broken();
    void show_remote_side(bool shown);
    // The captions say whose keyboard types where, and that the match is paused.
    void mark_panels();
    // Gives the angle box of a round begun on this side the keys, once the
    // game is idle.
    void give_focus_when_idle();
    [[nodiscard]] QString other_side_name() const;
    // Writes the match so far under the user's data folder; the path, or
    // why it could not be written.
    struct Written {
        QString path;
        // Why nothing was written, when `path` is empty.
        QString error;
    };
    [[nodiscard]] Written write_out_of_step(int shot) const;
    // A box that holds nothing up: the game goes on behind it.
    QMessageBox* notice(const QString& text);
    void close_waiting_notice();
    // The paired connection, while there is one.
    [[nodiscard]] net::PeerConnection* peer() const;

    MainWindow& m_window;
    game::DealtRounds& m_rounds;
    std::optional<std::string> m_code;
    MatchRecording* m_recording;
    net::LinkTimes m_times;
    std::unique_ptr<NetworkDialogs> m_dialogs;
    std::unique_ptr<net::HostLink> m_host;
    // The hosted game, announced on the local network while it waits for a player.
    std::unique_ptr<net::GamePublisher> m_announced;
    std::unique_ptr<net::JoinLink> m_join;
    std::unique_ptr<game::SharedMatch> m_match;
    QPointer<net::PeerConnection> m_peer;
    ComputerOpponent* m_computer = nullptr;
    // Host: the computer plays the joiner's side (its Join said so).
    bool m_peer_computer = false;
    // The round whose angle box last took the keys.
    int m_focus_round = 0;
    // The match's name, shared by both games so a joiner resumes only its own.
    std::string m_match_name;
    HostOption m_host_place;
    // A joiner tries to come back by itself every LinkTimes::retry_every.
    QTimer m_reconnect;
    // How long a paused match waits for the other game.
    QTimer m_come_back_end;
    QPointer<QMessageBox> m_waiting;
    // Joiner: the host is busy, and this game tries again.
    QPointer<QMessageBox> m_busy;
    // Joiner: inputs a start promised and not yet come, and the silence
    // they may take.
    std::int64_t m_promised = 0;
    QTimer m_promise_deadline;
    // Calls into the link under way (talk()).
    int m_talking = 0;
};

} // namespace ui
