#include "record/match_file.h"

namespace record {

namespace {

ReadMatch refused(std::string error)
{
    return {std::nullopt, std::move(error)};
}

std::string at_line(qint64 number, const std::string& what)
{
    return "line " + std::to_string(number) + ": " + what;
}

// The next line without its end; nothing at the end of the file. A line
// cut off by the end of the file, or longer than any the game writes, is an
// error.
std::optional<QByteArray> next_line(QIODevice& device, qint64 number, std::string& error)
{
    // Nothing is returned both at the end and on a fault; callers tell them apart by error, which
    // must therefore be empty on entry.
    if (device.atEnd())
        return std::nullopt;
    // The cap stops a file without line breaks from being read into memory whole. When no "\n"
    // comes back, the length tells whether the line was too long or the file ended inside it.
    QByteArray line = device.readLine(max_line_bytes + 2);
    if (!line.endsWith('\n')) {
        error = at_line(number, line.size() > max_line_bytes ? "longer than any line the game writes"
                                                             : "cut off before its end");
        return std::nullopt;
    }
    line.chop(1);
    return line;
}

std::string header_mismatch(const Header& found, const Header& expected)
{
    // Called only when format or fingerprint differs, so equal formats mean that the fingerprint
    // is the cause.
    if (found.format != expected.format)
        return "a match file of format " + std::to_string(found.format) + "; this game reads format "
            + std::to_string(expected.format);
    return "recorded by a game core with fingerprint " + found.core_fingerprint + " (version " + found.game_version
        + "); this game's core has fingerprint " + expected.core_fingerprint;
}

} // namespace

ReadMatch read_match(QIODevice& device, const Header& expected)
{
    if (device.size() > max_file_bytes)
        return refused("larger than any match the game writes");
    std::string error;
    const auto first = next_line(device, 1, error);
    if (!first)
        return refused(error.empty() ? "empty: no match header" : error);
    const Parsed<Header> header = parse_header(*first);
    if (!header.value)
        return refused(at_line(1, header.error));
    // The game version is not compared: a file from another version is read as long as format and
    // core fingerprint agree.
    if (header.value->format != expected.format || header.value->core_fingerprint != expected.core_fingerprint)
        return refused(header_mismatch(*header.value, expected));

    Match match{*header.value, {}};
    // The "\n" was taken off, so each line counts one byte more than its size: a line of 10 bytes
    // adds 11.
    qint64 read = first->size() + 1;
    for (qint64 number = 2;; ++number) {
        const auto line = next_line(device, number, error);
        // The only way to succeed: the file ends right after a complete line. A header with no
        // events is a valid match.
        if (!line) {
            if (!error.empty())
                return refused(error);
            return {std::move(match), {}};
        }
        // A device whose size is unknown (a pipe) is bounded as it is read.
        read += line->size() + 1;
        if (read > max_file_bytes)
            return refused("larger than any match the game writes");
        Parsed<game::RecordedEvent> event = parse_event(*line);
        if (!event.value)
            return refused(at_line(number, event.error));
        match.events.push_back(std::move(*event.value));
    }
}

ReadMatch read_match_file(const QString& path, const Header& expected)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return refused("cannot be read: " + file.errorString().toStdString());
    return read_match(file, expected);
}

std::optional<MatchWriter> MatchWriter::open(const QString& path, const Header& header, std::string& error)
{
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        error = file->errorString().toStdString();
        return std::nullopt;
    }
    MatchWriter writer(std::move(file));
    // On failure the writer goes out of scope and closes the file, but the emptied file stays on
    // disk. The reason is copied out first, while m_file still exists.
    if (!writer.write_line(header_line(header))) {
        error = writer.m_file->errorString().toStdString();
        return std::nullopt;
    }
    return writer;
}

bool MatchWriter::write(const game::RecordedEvent& event)
{
    return write_line(event_line(event));
}

bool MatchWriter::write_line(const QByteArray& line)
{
    if (m_failed)
        return false;
    const QByteArray whole = line + '\n';
    // QFile buffers, so a full disk may show only at the flush; both results count. The flush is
    // skipped when the write itself fell short. Once set, m_failed stays set, so no event is
    // written after a gap.
    m_failed = m_file->write(whole) != whole.size() || !m_file->flush();
    return !m_failed;
}

} // namespace record
