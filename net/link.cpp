/*
 * Opens a listening or a connecting socket on request, and closes both when the link is destroyed.
 */
#include "net/link.h"

namespace net {

Link::Link(QObject* parent)
    : QObject(parent)
{
}

Link::~Link()
{
    close_all();
}

void Link::host()
{
    m_listen_socket.listen();
}

void Link::connect()
{
    m_connect_socket.connect();
}

void Link::close_all()
{
    m_listen_socket.close();
    m_connect_socket.close();
}

} // namespace net
