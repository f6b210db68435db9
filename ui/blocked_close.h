#pragma once
// A close from the window manager while a modal box is up. Qt drops it: the
// box blocks every other window, its close box included, so the window could
// not be closed until the box was. The game ends at once on any close; this
// watch hands such a close to the window's own close handling.
//
// Only the X11 platform has window managers that send it; elsewhere the
// watch sees nothing.

#include <QAbstractNativeEventFilter>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>

namespace ui {

class BlockedCloseWatch final : public QAbstractNativeEventFilter {
public:
    // `on_close` runs from the event loop, never inside the native event.
    BlockedCloseWatch(QWidget& window, std::function<void()> on_close);
    ~BlockedCloseWatch() override;
    BlockedCloseWatch(const BlockedCloseWatch&) = delete;
    BlockedCloseWatch& operator=(const BlockedCloseWatch&) = delete;

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override;

private:
    // The two atoms of the close request, interned on first need; 0 where
    // they cannot be.
    void intern_atoms();

    QPointer<QWidget> m_window;
    std::function<void()> m_on_close;
    bool m_atoms_asked = false;
    std::uint32_t m_wm_protocols = 0;
    std::uint32_t m_wm_delete_window = 0;
};

} // namespace ui
