// The match file reader under any bytes:
//   - it never crashes, hangs or reads without bound, and a refusal is one
//     line that says why;
//   - whatever it accepts, the game writes back as lines that read back as
//     the same events, to the bit.
//
// Input: the whole input is the file. Its header must carry format 1, game
// "fuzz" and core "fuzz" to get past the first line (the seeds do).

#include "record/match_file.h"

#include <QBuffer>

#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void fail(const char* what, const std::string& detail)
{
    std::fprintf(stderr, "zwack fuzz: %s: %s\n", what, detail.c_str());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    const record::Header expected{record::format_version, "fuzz", "fuzz"};
    const record::ReadMatch read = record::read_match(buffer, expected);
    if (!read.match) {
        if (read.error.empty() || read.error.find('\n') != std::string::npos)
            fail("a refusal is one line", read.error);
        return 0;
    }
    for (const game::RecordedEvent& event : read.match->events) {
        const QByteArray line = record::event_line(event);
        const auto again = record::parse_event(line);
        if (!again.value || !(*again.value == event))
            fail("an accepted event does not read back as written", line.toStdString());
    }
    return 0;
}
