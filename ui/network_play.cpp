#include "ui/network_play.h"

#include "game/core_fingerprint.h"
#include "game/match_from_inputs.h"
#include "net/pairing_code.h"
#include "record/match_file.h"
#include "ui/main_window.h"
#include "ui/match_recording.h"
#include "ui/network_dialogs.h"
#include "ui/network_notice.h"
#include "ui/computer_opponent.h"
#include "ui/qt_text.h"

#ifdef ZWACK_WEB_PAGE
#include "net/web_page_server.h"
#endif

#include <QDateTime>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTimer>

#include <chrono>
#include <utility>

namespace ui {

namespace {

using game::Control;
using game::Side;

// What the panels' captions add: whose keyboard types there, and a pause.
constexpr QLatin1StringView network_mark(" (NETWORK)");
constexpr QLatin1StringView paused_mark(" (PAUSED)");
constexpr QLatin1StringView network_paused_mark(" (NETWORK, PAUSED)");

net::Identity this_game()
{
    return {ZWACK_VERSION, game::core_fingerprint()};
}

std::string fresh_match_name()
{
    std::string name;
    // Each draw is padded to eight hex digits, 255 giving 000000ff, so the name has 32 characters.
    // It is never empty, which joined() relies on: an empty name there means a joiner without a
    // match.
    for (int i = 0; i < 4; ++i)
        name += QStringLiteral("%1").arg(QRandomGenerator::system()->generate(), 8, 16, QLatin1Char('0')).toStdString();
    return name;
}

QHostAddress listening_address(const HostOption& where)
{
    return where.address.empty() ? QHostAddress(QHostAddress::Any) : QHostAddress(to_qstring(where.address));
}

QString side_name(Side side)
{
    return side == Side::green ? QStringLiteral("Green") : QStringLiteral("Red");
}

} // namespace

template <typename Heard>
void NetworkPlay::from_link(Heard heard)
{
    if (m_talking > 0) {
        QMetaObject::invokeMethod(this, [this, heard] { from_link(heard); }, Qt::QueuedConnection);
        return;
    }
    // Once the program has ended, nothing the link says is answered.
    if (m_window.widget_window().ended())
        return;
    heard();
    m_window.game_called();
}

template <typename Call>
void NetworkPlay::talk(Call&& call)
{
    ++m_talking;
    call();
    --m_talking;
}

NetworkPlay::NetworkPlay(MainWindow& window, game::DealtRounds& rounds, std::optional<std::string> code,
                         MatchRecording* recording, net::LinkTimes times)
    : m_window(window), m_rounds(rounds), m_code(std::move(code)), m_recording(recording), m_times(times),
      m_dialogs(std::make_unique<NetworkDialogs>(window))
{
    m_window.set_move_gate(this);
    m_window.enable_network_menu([this] { host_from_menu(); }, [this] { connect_from_menu(); });
    m_window.on_program_end([this] {
        // The other player hears of it, and plays on at their own keyboard.
        if (net::PeerConnection* connection = peer())
            talk([connection] { connection->leave(); });
    });
    m_dialogs->on_host_cancelled = [this] {
        m_announced.reset();
        // A paused match keeps its host: only the new code's dialog closes.
        if (m_host && !m_host->paired() && !playing())
            m_host.reset();
    };
    m_dialogs->on_connect = [this](const ConnectOption& where, const std::string& code) { join(where, code); };
    m_dialogs->on_connect_cancelled = [this] {
        if (m_join && !m_join->paired() && !playing())
            m_join.reset();
    };
    m_reconnect.setInterval(m_times.retry_every);
    QObject::connect(&m_reconnect, &QTimer::timeout, this, [this] {
        if (m_join && !m_join->paired())
            m_join->connect_now();
    });
    m_come_back_end.setSingleShot(true);
    m_come_back_end.setInterval(m_times.come_back_within);
    QObject::connect(&m_come_back_end, &QTimer::timeout, this, [this] { from_link([this] { did_not_come_back(); }); });
    m_promise_deadline.setSingleShot(true);
    m_promise_deadline.setInterval(m_times.lost_after);
    QObject::connect(&m_promise_deadline, &QTimer::timeout, this, [this] { from_link([this] { promise_broken(); }); });
}

NetworkPlay::~NetworkPlay()
{
    m_window.set_move_gate(nullptr);
    // The links may still signal as they close; nothing of this may answer.
    if (m_peer)
        QObject::disconnect(m_peer.data(), nullptr, this, nullptr);
    if (m_host)
        QObject::disconnect(m_host.get(), nullptr, this, nullptr);
    if (m_join)
        QObject::disconnect(m_join.get(), nullptr, this, nullptr);
    m_host.reset();
    m_join.reset();
    m_announced.reset();
    m_dialogs.reset();
}

net::PeerConnection* NetworkPlay::peer() const
{
    return m_peer && m_peer->paired() ? m_peer.data() : nullptr;
}

void NetworkPlay::send(const net::Message& message)
{
    if (net::PeerConnection* connection = peer())
        talk([connection, &message] { connection->send(message); });
}

void NetworkPlay::fail_link(net::PeerConnection& connection, const std::string& reason,
                            std::optional<int> out_of_step_shot)
{
    talk([&] { connection.fail(reason, out_of_step_shot); });
}

void NetworkPlay::host_from_menu()
{
    // The place last given to host(), or the default one when there was none.
    host(m_host_place);
}

void NetworkPlay::connect_from_menu()
{
    if (m_join && playing()) {
        // Back to the match that was lost.
        m_join->connect_now();
        return;
    }
    m_dialogs->open_connect(m_code);
}

void NetworkPlay::host(const HostOption& where)
{
    if (m_host && playing() && m_match->paused() && !m_host->paired()) {
        // The joiner may not come back by itself (its game started again
        // has no key): a new code gives its seat to whoever pairs with it.
        const std::string code = net::draw_pairing_code();
        m_host->new_code(code);
        m_dialogs->open_host(to_qstring(code), m_host->port(), listening_address(m_host_place));
        show_web_page(listening_address(m_host_place));
        return;
    }
    if (m_host || (m_join && m_join->paired()))
        return m_dialogs->raise_open();
    start_hosting(where);
}

void NetworkPlay::start_hosting(const HostOption& where)
{
    m_host_place = where;
    const std::string code = m_code ? *m_code : net::draw_pairing_code();
    const QHostAddress address = listening_address(where);
    make_host_link(address, where.port, code);
    QString error;
    if (!m_host->listen(error)) {
        m_host.reset();
        notice(QStringLiteral("Cannot host: %1").arg(error));
        return;
    }
    m_dialogs->open_host(to_qstring(code), m_host->port(), address);
    serve_web_page(address);
    m_announced = std::make_unique<net::GamePublisher>();
    m_announced->publish(m_host->port());
}

void NetworkPlay::make_host_link(const QHostAddress& address, quint16 port, const std::string& code)
{
    m_host = std::make_unique<net::HostLink>(this_game(), address, port, code, m_times);
    // At once: the joiner's first message may come in the same read.
    QObject::connect(m_host.get(), &net::HostLink::paired_now, this, [this](net::PeerConnection* c) { paired(c); });
    QObject::connect(m_host.get(), &net::HostLink::failed, this,
                     [this](const QString& reason) { from_link([this, reason] { failed(reason); }); });
    QObject::connect(m_host.get(), &net::HostLink::wrong_code, this, [this](int count) {
        m_dialogs->host_status(QStringLiteral("Wrong pairing code (%1 of %2)").arg(count).arg(net::HostLink::max_wrong_codes));
    });
    QObject::connect(m_host.get(), &net::HostLink::turned_away, this, [this](const QString& reason) {
        if (!playing())
            m_dialogs->host_status(reason);
    });
}

void NetworkPlay::serve_web_page([[maybe_unused]] const QHostAddress& address)
{
#ifdef ZWACK_WEB_PAGE
    if (!net::WebPageServer::page_compiled_in() || m_host->port() == 65535)
        return;
    // A child of the host link: it serves while this game hosts, no longer.
    auto* page = new net::WebPageServer(m_host.get(), address);
    QString error;
    if (!page->listen(static_cast<quint16>(m_host->port() + 1), error)) {
        delete page;
        m_dialogs->host_status(QStringLiteral("No web page: %1").arg(error));
        return;
    }
    show_web_page(address);
#endif
}

void NetworkPlay::show_web_page([[maybe_unused]] const QHostAddress& address)
{
#ifdef ZWACK_WEB_PAGE
    if (const auto* page = m_host ? m_host->findChild<net::WebPageServer*>() : nullptr)
        m_dialogs->host_page(page->port(), address);
#endif
}

void NetworkPlay::join(const ConnectOption& where, std::optional<std::string> code)
{
    if (m_host)
        return;
    if (!code) {
        m_dialogs->open_connect(std::nullopt, where);
        return;
    }
    if (m_join && !playing())
        m_join.reset();
    if (!m_join)
        make_join_link(where, *code);
    m_dialogs->connect_status(QStringLiteral("Connecting to %1…")
                                  .arg(net::endpoint_text({to_qstring(where.host), where.port})));
    m_join->connect_now();
}

void NetworkPlay::make_join_link(const ConnectOption& where, const std::string& code)
{
    m_join = std::make_unique<net::JoinLink>(this_game(), net::Endpoint{to_qstring(where.host), where.port}, code,
                                             m_times);
    // At once: the host's first message may come in the same read.
    QObject::connect(m_join.get(), &net::JoinLink::paired_now, this, [this](net::PeerConnection* c) { paired(c); });
    QObject::connect(m_join.get(), &net::JoinLink::failed, this,
                     [this](const QString& reason) { from_link([this, reason] { failed(reason); }); });
    QObject::connect(m_join.get(), &net::JoinLink::busy, this, [this](const QString& status) {
        if (playing())
            return;
        if (m_dialogs->connect_open())
            return m_dialogs->connect_status(status);
        // Joined from the command line: one notice, its text kept up to date.
        if (m_busy)
            m_busy->setText(status);
        else
            m_busy = notice(status);
    });
}

void NetworkPlay::paired(net::PeerConnection* connection)
{
    if (!connection || !connection->paired())
        return;
    if (m_peer && m_peer != connection)
        QObject::disconnect(m_peer.data(), nullptr, this, nullptr);
    m_peer = connection;
    listen_to(*connection);
    m_dialogs->close_all();
    m_announced.reset();
    if (m_busy)
        m_busy->close();
    if (m_join) {
        m_reconnect.stop();
        send(net::Join{m_match_name, m_match && !m_match->detached() ? m_match->inputs() : 0, m_computer != nullptr});
    }
}

void NetworkPlay::listen_to(net::PeerConnection& connection)
{
    using net::PeerConnection;
    QObject::connect(&connection, &PeerConnection::received, this,
                     [this](const net::Message& message) { from_link([this, message] { dispatch(message); }); });
    QObject::connect(&connection, &PeerConnection::lost, this,
                     [this](const QString& reason) { from_link([this, reason] { lost(reason); }); });
    QObject::connect(&connection, &PeerConnection::left, this, [this] { from_link([this] { left(); }); });
    QObject::connect(&connection, &PeerConnection::failed, this,
                     [this](const QString& reason) { from_link([this, reason] { failed(reason); }); });
    QObject::connect(&connection, &PeerConnection::peer_failed, this,
                     [this](const QString& reason, std::optional<int> shot) {
                         from_link([this, reason, shot] { peer_failed(reason, shot); });
                     });
}

void NetworkPlay::dispatch(const net::Message& message)
{
    if (const auto* join = std::get_if<net::Join>(&message))
        return joined(*join);
    if (const auto* start = std::get_if<net::Start>(&message))
        return started(*start);
    if (!playing() || !keep_promise(message))
        return;
    to_match(message);
}

bool NetworkPlay::keep_promise(const net::Message& message)
{
    if (m_promised == 0)
        return true;
    if (!std::holds_alternative<net::Numbered>(message)) {
        promise_broken();
        return false;
    }
    if (--m_promised == 0)
        m_promise_deadline.stop();
    else
        m_promise_deadline.start();
    return true;
}

void NetworkPlay::to_match(const net::Message& message)
{
    if (const auto* input = std::get_if<net::Numbered>(&message))
        m_match->receive_input(input->number, input->input);
    else if (const auto* proposal = std::get_if<net::Propose>(&message))
        m_match->receive_proposal(proposal->seen, proposal->input);
    else if (const auto* stale = std::get_if<net::Stale>(&message))
        m_match->receive_stale(stale->seen);
    else if (const auto* digest = std::get_if<net::DigestCheck>(&message))
        m_match->receive_digest(digest->number, digest->digest);
    else if (const auto* closed = std::get_if<net::BoxClosed>(&message))
        m_match->receive_box_closed(closed->number);
}

void NetworkPlay::joined(const net::Join& join)
{
    net::PeerConnection* connection = peer();
    if (!m_host || !connection)
        return;
    m_peer_computer = join.computer;
    if (playing())
        return resume_joiner(*connection, join);
    if (!join.match.empty() || join.next != 0)
        return fail_link(*connection, "this host plays no match to resume");
    begin_match(game::MatchRole::host, fresh_match_name());
    m_host->set_match(m_match_name);
    send(net::Start{m_match_name, 0, 0});
    m_match->begin();
}

void NetworkPlay::resume_joiner(net::PeerConnection& connection, const net::Join& join)
{
    // A joiner that took the seat with a new code has nothing yet and
    // takes the whole match.
    const bool catching_up = join.match.empty();
    const std::int64_t from = catching_up ? 0 : join.next;
    if (!catching_up && join.match != m_match_name)
        return fail_link(connection, "the joiner plays another match");
    const auto inputs = m_match->inputs_from(from);
    if (!inputs)
        return fail_link(connection, "the joiner asks for inputs never sent");
    send(net::Start{m_match_name, from, m_match->inputs()});
    for (std::size_t n = 0; n < inputs->size(); ++n)
        send(net::Numbered{from + static_cast<std::int64_t>(n), (*inputs)[n]});
    resumed();
    notice(catching_up ? QStringLiteral("%1 is catching up").arg(other_side_name())
                       : QStringLiteral("%1 is back").arg(other_side_name()));
}

void NetworkPlay::started(const net::Start& start)
{
    net::PeerConnection* connection = peer();
    if (!m_join || !connection)
        return;
    // What follows the start must be the inputs up to its head.
    m_promised = std::max<std::int64_t>(0, start.head - start.from);
    if (m_promised > 0)
        m_promise_deadline.start();
    if (!playing())
        return start_joined_match(*connection, start);
    if (start.match != m_match_name || start.from != m_match->inputs())
        return fail_link(*connection, "the host resumes another match");
    resumed();
}

void NetworkPlay::start_joined_match(net::PeerConnection& connection, const net::Start& start)
{
    if (start.from != 0)
        return fail_link(connection, "the host resumes a match this game never played");
    begin_match(game::MatchRole::joiner, start.match);
    // After a drop this game takes its seat again with the key of the
    // pairing that began the match.
    if (connection.match_key())
        m_join->resume_with(start.match, *connection.match_key());
    if (start.head > 0) {
        // Started in the middle of a match: what this screen missed
        // plays at once, without its round boxes.
        notice(QStringLiteral("%1 is catching up").arg(side_name(m_match->local_side())));
        m_window.set_fast_forward(true);
        m_match->catch_up_to(start.head, [this] { m_window.set_fast_forward(false); });
    }
}

void NetworkPlay::promise_broken()
{
    m_promise_deadline.stop();
    m_promised = 0;
    m_window.set_fast_forward(false);
    if (net::PeerConnection* connection = peer())
        fail_link(*connection, "the host promised inputs it did not send");
}

void NetworkPlay::begin_match(game::MatchRole role, std::string name)
{
    m_match_name = std::move(name);
    if (m_recording && m_window.game().state().round_started)
        m_recording->start_over();
    m_match = std::make_unique<game::SharedMatch>(role, m_window.game(), m_rounds, *this, [this] {
        return m_window.widget_window().message_up().has_value();
    });
    m_match->set_stop_listener([this](const game::MatchStopped& why) { stopped(why); });
    show_remote_side(true);
}

void NetworkPlay::resumed()
{
    m_come_back_end.stop();
    close_waiting_notice();
    m_match->set_paused(false);
    mark_panels();
    // What waits applies as the window then looks at the game (from_link()).
    m_match->resend_digests();
}

void NetworkPlay::did_not_come_back()
{
    m_reconnect.stop();
    if (playing() && m_match->paused()) {
        notice(QStringLiteral("%1 did not come back: the game goes on at this keyboard").arg(other_side_name()));
        end_match();
    }
}

void NetworkPlay::end_match()
{
    m_reconnect.stop();
    m_come_back_end.stop();
    m_promise_deadline.stop();
    m_promised = 0;
    close_waiting_notice();
    m_window.set_fast_forward(false);
    m_announced.reset();
    // What was numbered still applies, at the match's next pump.
    if (m_match)
        m_match->detach();
    show_remote_side(false);
    // Nothing the connection still says belongs to this match.
    if (m_peer)
        QObject::disconnect(m_peer.data(), nullptr, this, nullptr);
    m_peer = nullptr;
    // The links go once their signals have returned.
    if (m_host)
        m_host.release()->deleteLater();
    if (m_join)
        m_join.release()->deleteLater();
    m_match_name.clear();
    // The other panel is this keyboard's now: it takes the keys when on turn.
    m_focus_round = -1;
}

void NetworkPlay::lost(const QString& reason)
{
    m_promise_deadline.stop();
    m_promised = 0;
    if (!playing()) {
        m_dialogs->connect_status(reason);
        return;
    }
    m_window.set_fast_forward(false);
    m_match->set_paused(true);
    mark_panels();
    close_waiting_notice();
    // Why, below: a closed connection, silence, or a peer that stopped reading.
    m_waiting = notice(QStringLiteral("Connection to %1 lost: waiting\n(%2)").arg(other_side_name().toLower(), reason));
    // The host listens all along; the joiner comes back by itself.
    m_come_back_end.start();
    if (m_join) {
        m_reconnect.start();
        m_join->connect_now();
    }
}

void NetworkPlay::left()
{
    // Named before end_match(), which lets m_host go: without a match a host would otherwise be
    // taken for the joiner.
    notice(QStringLiteral("%1 left the game").arg(other_side_name()));
    end_match();
}

void NetworkPlay::failed(const QString& reason)
{
    // The end of a match already told.
    if (m_match && m_match->detached())
        return;
    if (!playing())
        return failed_to_pair(reason);
    // A try at coming back that did not get through; the next one may.
    if (m_match->paused() && m_join && !m_join->paired())
        return;
    notice(reason);
    end_match();
}

void NetworkPlay::failed_to_pair(const QString& reason)
{
    // A handshake turned away: the host goes on hosting where it can.
    if (m_host && m_host->listening())
        return m_dialogs->host_status(reason);
    m_announced.reset();
    if (m_host)
        m_host.release()->deleteLater();
    if (m_join)
        m_join.release()->deleteLater();
    // The player may type the address or the code again.
    if (m_dialogs->connect_open())
        return m_dialogs->connect_status(reason);
    m_dialogs->close_all();
    if (m_busy)
        m_busy->close();
    notice(reason);
}

void NetworkPlay::peer_failed(const QString& reason, std::optional<int> out_of_step_shot)
{
    if (m_match && m_match->detached())
        return;
    if (!playing())
        return failed(reason);
    // The other game's reason, as its own: it writes nothing here.
    notice(QStringLiteral("%1's game says: %2").arg(other_side_name(), reason));
    end_match();
    if (out_of_step_shot)
        begin_disputed_round();
}

void NetworkPlay::stopped(const game::MatchStopped& why)
{
    // Told from inside the match as it stops, which it lets go at once
    // (detach()); told already, when the other game ended it first.
    if (m_match->detached())
        return;
    const bool out_of_step = why.why == game::MatchStopped::Why::out_of_step;
    if (net::PeerConnection* connection = peer()) {
        // The other game hears the reason, and the shot as a fact.
        QObject::disconnect(connection, nullptr, this, nullptr);
        fail_link(*connection, why.reason, out_of_step ? std::optional<int>(why.shot) : std::nullopt);
    }
    if (!out_of_step) {
        notice(to_qstring(why.reason));
        end_match();
        return;
    }
    tell_out_of_step(why);
    end_match();
    begin_disputed_round();
}

void NetworkPlay::tell_out_of_step(const game::MatchStopped& why)
{
    const Written written = write_out_of_step(why.shot);
    if (written.path.isEmpty())
        notice(to_qstring(why.reason) + QStringLiteral("\n\nThe match so far was ") + written.error);
    else
        show_network_notice(m_window, to_qstring(why.reason) + QStringLiteral("\n\nThe match so far:"), written.path);
}

void NetworkPlay::begin_disputed_round()
{
    if (m_window.game().waiting() == game::Waiting::move)
        m_window.game().start_round();
}

NetworkPlay::Written NetworkPlay::write_out_of_step(int shot) const
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return {{}, QStringLiteral("not written: no data folder")};
    const QString path = folder + QStringLiteral("/out-of-step-%1-shot-%2.zpm")
                                      .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")))
                                      .arg(shot);
    std::string error;
    auto writer = record::MatchWriter::open(path, this_game_header(), error);
    if (!writer)
        return {{}, QStringLiteral("not written: %1").arg(to_qstring(error))};
    const auto inputs = m_match ? m_match->inputs_from(0) : std::nullopt;
    if (inputs)
        for (const game::RecordedEvent& event : game::events_of(*inputs))
            if (!writer->write(event))
                return {{}, QStringLiteral("not written whole: %1").arg(path)};
    return {path, {}};
}

void NetworkPlay::show_remote_side(bool shown)
{
    const Side remote = m_match ? game::other(m_match->local_side()) : Side::red;
    const game::SideControls boxes = game::controls_of(remote);
    for (Control box : {boxes.angle, boxes.velocity})
        static_cast<QLineEdit*>(m_window.control(box))->setReadOnly(shown);
    // Greyed out here, the other player's texts still showing as they come.
    for (Control c : {boxes.angle, boxes.velocity, boxes.fire}) {
        m_window.widget_window().lock_disabled(c, shown);
        if (!shown)
            m_window.widget_window().set_enabled(c, !m_window.game().state().shot_in_flight);
    }
    // The match keeps the scores.
    for (Control score : {Control::green_score, Control::red_score})
        static_cast<QLineEdit*>(m_window.control(score))->setReadOnly(shown);
    mark_panels();
}

void NetworkPlay::mark_panels()
{
    const bool playing_here = playing();
    const bool paused = playing_here && m_match->paused();
    for (Side side : {Side::green, Side::red}) {
        auto* panel = static_cast<QGroupBox*>(m_window.control(game::controls_of(side).panel));
        QString title = panel->title();
        for (QLatin1StringView mark : {network_paused_mark, network_mark, paused_mark})
            if (title.endsWith(mark)) {
                title.chop(mark.size());
                break;
            }
        const bool remote = playing_here && side != m_match->local_side();
        if (remote)
            title += paused ? network_paused_mark : network_mark;
        else if (paused)
            title += paused_mark;
        panel->setTitle(title);
    }
}

void NetworkPlay::give_focus_when_idle()
{
    const game::Game& game = m_window.game();
    if (!m_match || !game.state().round_started || game.waiting() != game::Waiting::move)
        return;
    const int round = game.round().number;
    if (round == m_focus_round)
        return;
    // A round begun on this keyboard's side, and once the panel the other
    // player left (m_focus_round -1): its angle box takes the keys, its text
    // selected to type over. At one keyboard again, the focus is as ever.
    if (playing() ? game.round().turn != m_match->local_side() : m_focus_round != -1)
        return;
    m_focus_round = round;
    auto* angle = static_cast<QLineEdit*>(m_window.control(game::controls_of(game.round().turn).angle));
    if (!angle->isEnabled())
        return;
    angle->setFocus(Qt::OtherFocusReason);
    angle->selectAll();
}

QString NetworkPlay::other_side_name() const
{
    // Before there is a match the side follows from the role: a host is green, so the other is
    // Red.
    const Side local = m_match ? m_match->local_side() : (m_host ? Side::green : Side::red);
    return side_name(game::other(local));
}

QMessageBox* NetworkPlay::notice(const QString& text)
{
    // Text from the other game is shown as plain text, its format
    // characters escaped.
    return show_network_notice(m_window, text);
}

void NetworkPlay::close_waiting_notice()
{
    // Null when the player has closed the box already.
    if (m_waiting)
        m_waiting->close();
    // Closing deletes the box only later, from the event loop, so the pointer is cleared by hand.
    m_waiting = nullptr;
}

void NetworkPlay::fire(const game::ShotFired& shot)
{
    if (!playing()) {
        (void)m_window.game().apply(shot);
        return;
    }
    const game::LocalMove move = m_match->local_shot(shot);
    if (move == game::LocalMove::too_long)
        notice(QStringLiteral("Over the network an angle or a velocity may be at most %1 characters long.")
                   .arg(game::max_shared_entry_text));
}

void NetworkPlay::new_game()
{
    if (!playing()) {
        (void)m_window.game().apply(game::NewGame{m_window.game().flight_step()});
        return;
    }
    // While paused it is not kept: the player makes it again once the link is back.
    m_match->local_new();
}

void NetworkPlay::after_event()
{
    if (m_match)
        m_match->pump();
    give_focus_when_idle();
}

void NetworkPlay::play_computer(ComputerOpponent& computer)
{
    m_computer = &computer;
    computer.play_shared({
        [this] { return !playing() || m_match->may_fire_now(); },
        // With the computer at both ends nobody may ever hit: the host gives
        // the round up as the demo does, and the joiner sees the New.
        [this] { return playing() && m_host && m_peer_computer ? m_match->shots_in_round() : 0; },
    });
}

void NetworkPlay::send_input(std::int64_t number, const game::MatchInput& input)
{
    if (m_host)
        send(net::Numbered{number, input});
}

void NetworkPlay::send_proposal(std::int64_t seen, const game::MatchInput& input)
{
    if (m_join)
        send(net::Propose{seen, input});
}

void NetworkPlay::send_stale(std::int64_t seen)
{
    if (m_host)
        send(net::Stale{seen});
}

void NetworkPlay::send_digest(std::int64_t number, std::uint64_t digest)
{
    send(net::DigestCheck{number, digest});
}

void NetworkPlay::send_box_closed(std::int64_t number)
{
    send(net::BoxClosed{number});
}

} // namespace ui
