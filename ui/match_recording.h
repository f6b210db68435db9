#pragma once
// Records the match as it is played: every event the game emits goes into
// the match file as one line with the game's digest, flushed at once. When
// a write fails (the disk full), one warning says so, the recording stops
// and the game goes on.

#include "game/game.h"
#include "record/match_file.h"

#include <QObject>
#include <QPointer>

class QWidget;

namespace ui {

class MatchRecording final : public QObject {
public:
    // `warn_over`: the window the warning is shown over.
    MatchRecording(game::Game& game, record::MatchWriter writer, QWidget& warn_over, QString path = {});

    [[nodiscard]] bool failed() const { return m_writer.failed(); }
    // The file starts over with this match: a match begun over the network
    // from a game in progress replays from its own first round.
    void start_over();

private:
    void write(const game::MatchEvent& event);
    void warn();

    game::Game& m_game;
    record::MatchWriter m_writer;
    QString m_path;
    QPointer<QWidget> m_warn_over;
};

// The header this build writes and reads: its format, version and core.
[[nodiscard]] record::Header this_game_header();

} // namespace ui
