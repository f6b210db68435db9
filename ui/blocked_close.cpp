/*
 * Notices when the user asks to close a window that a modal window is blocking, and calls a
 * handler for it. The watch filters the application's native xcb events, picks out the close
 * request for its window and runs the handler from the event loop. All other events pass on to Qt
 * untouched.
 */
#include "ui/blocked_close.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTimer>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace ui {

namespace {

std::uint32_t atom(xcb_connection_t* connection, const char* name)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    // Zero stands for a failed request; the reply itself is ours to free.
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
    // The application object may already be gone when the watch is destroyed.
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeNativeEventFilter(this);
}

void BlockedCloseWatch::intern_atoms()
{
    // Set before the early return, so the atoms are looked up only once. Without a connection they
    // stay unset.
    m_atoms_asked = true;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || x11->connection() == nullptr)
        return;
    m_wm_protocols = atom(x11->connection(), "WM_PROTOCOLS");
    m_wm_delete_window = atom(x11->connection(), "WM_DELETE_WINDOW");
}

bool BlockedCloseWatch::nativeEventFilter(const QByteArray& type, void* message, qintptr*)
{
    if (type != "xcb_generic_event_t" || m_window == nullptr)
        return false;
    const auto* event = static_cast<const xcb_client_message_event_t*>(message);
    // The mask drops the top bit, which marks events sent by another client, as a window manager's
    // are.
    if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE || event->format != 32)
        return false;
    // Unblocked, Qt delivers the close itself.
    QWindow* modal = QGuiApplication::modalWindow();
    if (modal == nullptr || modal == m_window->windowHandle())
        return false;
    // The handle is checked first because winId() would create a native window.
    if (!m_window->windowHandle() || event->window != static_cast<std::uint32_t>(m_window->winId()))
        return false;
    if (!m_atoms_asked)
        intern_atoms();
    if (m_wm_protocols == 0 || event->type != m_wm_protocols || event->data.data32[0] != m_wm_delete_window)
        return false;
    // Runs after the filter has returned, and not at all if the window is destroyed first. The
    // handler is copied, so it does not depend on the watch still existing.
    QTimer::singleShot(0, m_window.data(), [handler = m_on_close] { handler(); });
    return true;
}

} // namespace ui
