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
    m_winsock1.listen();
}

void Link::connect()
{
    m_winsock2.connect();
}

void Link::close_all()
{
    m_winsock1.close();
    m_winsock2.close();
}

} // namespace net
