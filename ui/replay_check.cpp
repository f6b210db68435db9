/*
 * Reads a recorded match, replays its events and folds the outcome into an exit status and one
 * line naming the file. A file that cannot be read ends the check before any replay.
 */
#include "ui/replay_check.h"

#include "game/match_replay.h"
#include "record/match_file.h"
#include "ui/match_recording.h"
#include "ui/quoted.h"

#include <QFile>

namespace ui {

ReplayCheck check_replay(const std::string& path)
{
    const std::string file = "zwackpliff: " + ui::quoted(path) + ": ";
    const record::ReadMatch read =
        record::read_match_file(QFile::decodeName(QByteArray::fromStdString(path)), this_game_header());
    if (!read.match)
        return {1, file + read.error + "\n"};
    // A reference into `read`, which must stay alive until the last line has counted the events.
    const auto& events = read.match->events;
    const game::ReplayVerdict verdict = game::replay_match(events);
    if (verdict.first_difference) {
        // The header is line 1, the first event line 2.
        const std::size_t line = *verdict.first_difference + 2;
        return {1, file + "line " + std::to_string(line) + ": " + verdict.difference + "\n"};
    }
    return {0, file + std::to_string(events.size()) + " events replayed, every digest as recorded\n"};
}

} // namespace ui
