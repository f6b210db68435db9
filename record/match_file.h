#pragma once
// A match file read whole or written as the match is played. Reading is
// bounded: a line and the file may be no larger than the game writes, so a
// huge or garbled file costs no more than a refusal. Writing flushes every
// event as it happens, so a crash or a kill loses at most the event in
// progress.

#include "record/match_lines.h"

#include <QFile>
#include <QString>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace record {

// A thousand-shot match of ordinary texts takes about 150 kB.
inline constexpr qint64 max_file_bytes = 64LL * 1024 * 1024;

struct Match {
    Header header;
    std::vector<game::RecordedEvent> events;
};

// The match in `device`, whose header must match `expected` in format and
// core fingerprint; or one line of why not, naming the line it fails on.
struct ReadMatch {
    std::optional<Match> match;
    std::string error;
};
[[nodiscard]] ReadMatch read_match(QIODevice& device, const Header& expected);
[[nodiscard]] ReadMatch read_match_file(const QString& path, const Header& expected);

class MatchWriter {
public:
    // Creates or empties the file and writes the header; nothing and the
    // reason in `error` when it cannot.
    [[nodiscard]] static std::optional<MatchWriter> open(const QString& path, const Header& header,
                                                         std::string& error);

    // Appends the event's line and flushes it; false once a write failed
    // (the disk full), and every later write is dropped.
    bool write(const game::RecordedEvent& event);
    [[nodiscard]] bool failed() const { return m_failed; }

private:
    explicit MatchWriter(std::unique_ptr<QFile> file) : m_file(std::move(file)) {}
    bool write_line(const QByteArray& line);

    std::unique_ptr<QFile> m_file;
    bool m_failed = false;
};

} // namespace record
