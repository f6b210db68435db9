#pragma once
// The lines of a byte stream as they arrive: bytes fed in any pieces come
// out as whole lines, without their "\n". A line may be at most
// max_message_bytes with its "\n"; the stream is refused as soon as that
// many bytes pass without one, so no more than that is ever held.

#include <QByteArray>
#include <QByteArrayView>

#include <string>
#include <vector>

namespace net {

class LineReader {
public:
    struct Lines {
        // The lines completed by this feed, in order; those before a fault too.
        std::vector<QByteArray> lines;
        // Why the stream was refused, or empty. Once refused, a reader
        // gives no more lines.
        std::string error;
    };

    // Every line of a feed comes back at once: feed what one bounded read
    // of the socket gives (64 KiB, say), not all a flood has sent.
    Lines feed(QByteArrayView bytes);

    [[nodiscard]] bool refused() const { return m_refused; }

private:
    // The start of a line whose end has not come yet.
    QByteArray m_partial;
    bool m_refused = false;
};

} // namespace net
