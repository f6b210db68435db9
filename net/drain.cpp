/*
 * Empties a socket 4096 bytes at a time until a read yields nothing or fails.
 */
#include "net/drain.h"

#include <QAbstractSocket>

namespace net {

void drain(QAbstractSocket& socket)
{
    char scrap[4096];
    while (socket.read(scrap, sizeof scrap) > 0) {
    }
}

} // namespace net
