/*
 * Writes each event the game emits, with the game's digest at that moment, to a record file. Once
 * the writer reports failure, later events are dropped and the game goes on; the warning goes to
 * stderr and to a box that blocks nothing.
 */
#include "ui/match_recording.h"

#include "game/core_fingerprint.h"

#include <QMessageBox>
#include <QTimer>

#include <cstdio>

namespace ui {

MatchRecording::MatchRecording(game::Game& game, record::MatchWriter writer, QWidget& warn_over, QString path)
    : m_game(game), m_writer(std::move(writer)), m_path(std::move(path)), m_warn_over(&warn_over)
{
    m_game.set_event_listener([this](const game::MatchEvent& event) { write(event); });
}

void MatchRecording::start_over()
{
    // Neither a failed writer nor an empty path gets a new file.
    if (m_writer.failed() || m_path.isEmpty())
        return;
    std::string error;
    if (auto writer = record::MatchWriter::open(m_path, this_game_header(), error))
        m_writer = std::move(*writer);
    else
        QTimer::singleShot(0, this, [this] { warn(); });
}

void MatchRecording::write(const game::MatchEvent& event)
{
    if (m_writer.failed())
        return;
    // The digest is read inside the event's own call, before the game can move on.
    if (!m_writer.write({event, m_game.digest()}))
        // Not from inside the game's event: the warning waits for the loop.
        QTimer::singleShot(0, this, [this] { warn(); });
}

void MatchRecording::warn()
{
    const QString text = QStringLiteral("The match record could not be written any further (is the disk full?). "
                                        "The game goes on; the rest of the match is not recorded.");
    std::fprintf(stderr, "zwackpliff: %s\n", qPrintable(text));
    // Not modal, so nothing of the game waits on it.
    auto* box = new QMessageBox(QMessageBox::Warning, QString(), text, QMessageBox::Ok, m_warn_over.data());
    // show() returns at once, so the box must outlive this call; it deletes itself when closed.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->show();
}

record::Header this_game_header()
{
    return {record::format_version, ZWACK_VERSION, game::core_fingerprint()};
}

} // namespace ui
