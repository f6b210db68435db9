#include "ui/blocked_close.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTimer>
#include <QWindow>

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>

namespace ui {

namespace {

// The X11 wire format of a client message, fixed by the protocol; the
// build needs no X headers for it.
struct ClientMessage {
    std::uint8_t response_type;
    std::uint8_t format;
    std::uint16_t sequence;
    std::uint32_t window;
    std::uint32_t type;
    std::uint32_t data32[5];
};
static_assert(sizeof(ClientMessage) == 32);

constexpr std::uint8_t client_message = 33;

// Qt's X11 platform has the X connection's library loaded; its two calls
// for an atom are looked up there rather than linked.
struct InternCookie {
    unsigned int sequence;
};
struct InternReply {
    std::uint8_t response_type;
    std::uint8_t pad0;
    std::uint16_t sequence;
    std::uint32_t length;
    std::uint32_t atom;
};
using InternAtom = InternCookie (*)(void* connection, std::uint8_t only_if_exists, std::uint16_t name_length,
                                    const char* name);
using InternAtomReply = InternReply* (*)(void* connection, InternCookie cookie, void** error);

std::uint32_t atom(void* connection, InternAtom intern, InternAtomReply reply_of, const char* name)
{
    InternReply* reply = reply_of(connection, intern(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
                                  nullptr);
    if (reply == nullptr)
        return 0;
    const std::uint32_t value = reply->atom;
    std::free(reply);
    return value;
}

} // namespace

BlockedCloseWatch::BlockedCloseWatch(QWidget& window, std::function<void()> on_close)
    : m_window(&window), m_on_close(std::move(on_close))
{
    QCoreApplication::instance()->installNativeEventFilter(this);
}

BlockedCloseWatch::~BlockedCloseWatch()
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeNativeEventFilter(this);
}

void BlockedCloseWatch::intern_atoms()
{
    m_atoms_asked = true;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || x11->connection() == nullptr)
        return;
    const auto intern = reinterpret_cast<InternAtom>(dlsym(RTLD_DEFAULT, "xcb_intern_atom"));
    const auto reply_of = reinterpret_cast<InternAtomReply>(dlsym(RTLD_DEFAULT, "xcb_intern_atom_reply"));
    if (intern == nullptr || reply_of == nullptr)
        return;
    m_wm_protocols = atom(x11->connection(), intern, reply_of, "WM_PROTOCOLS");
    m_wm_delete_window = atom(x11->connection(), intern, reply_of, "WM_DELETE_WINDOW");
}

bool BlockedCloseWatch::nativeEventFilter(const QByteArray& type, void* message, qintptr*)
{
    if (type != "xcb_generic_event_t" || m_window == nullptr)
        return false;
    const auto* event = static_cast<const ClientMessage*>(message);
    if ((event->response_type & 0x7f) != client_message || event->format != 32)
        return false;
    // Unblocked, Qt delivers the close itself.
    QWindow* modal = QGuiApplication::modalWindow();
    if (modal == nullptr || modal == m_window->windowHandle())
        return false;
    if (!m_window->windowHandle() || event->window != static_cast<std::uint32_t>(m_window->winId()))
        return false;
    if (!m_atoms_asked)
        intern_atoms();
    if (m_wm_protocols == 0 || event->type != m_wm_protocols || event->data32[0] != m_wm_delete_window)
        return false;
    QTimer::singleShot(0, m_window.data(), [handler = m_on_close] { handler(); });
    return true;
}

} // namespace ui
