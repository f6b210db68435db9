#pragma once
// What arrives on a socket of the link is never looked at.

#include <QtGlobal>

class QAbstractSocket;

namespace net {

// Caps what a socket buffers between two drains, so a flood of data costs
// no more memory than this however fast it comes.
inline constexpr qint64 drain_buffer_bytes = 64 * 1024;

// Reads and throws away everything the socket holds.
void drain(QAbstractSocket& socket);

} // namespace net
