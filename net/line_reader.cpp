/*
 * Cuts a byte stream into lines, carrying an unfinished one over in m_partial, and refuses the
 * stream for good at the first overlong line.
 */
#include "net/line_reader.h"

#include "net/messages.h"

#include <utility>

namespace net {

LineReader::Lines LineReader::feed(QByteArrayView bytes)
{
    Lines out;
    if (m_refused)
        return out;
    const auto limit = static_cast<qsizetype>(max_message_bytes);
    while (!bytes.empty()) {
        // The 1 is the line's "\n": with a limit of 10 and 6 bytes held, 3 more fit.
        const qsizetype end = bytes.indexOf('\n');
        // What may still join the partial line before it is too long.
        const qsizetype room = limit - 1 - m_partial.size();
        const qsizetype taken = end < 0 ? bytes.size() : end;
        if (taken > room) {
            m_refused = true;
            m_partial.clear();
            out.error = "a line longer than " + std::to_string(max_message_bytes) + " bytes";
            return out;
        }
        m_partial.append(bytes.first(taken));
        if (end < 0)
            break;
        out.lines.push_back(std::exchange(m_partial, {}));
        bytes = bytes.sliced(end + 1);
    }
    return out;
}

} // namespace net
