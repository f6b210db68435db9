#include "ui/qt_start_guard.h"

#include "ui/qt_start_log.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QMessageLogContext>
#include <QString>
#include <QtGui/qguiapplication_platform.h>

// After Qt's headers: Xlib's macros (None, Bool, Status) would break them.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace ui {
namespace {

// A message held back, with copies of what its context points to.
struct HeldMessage {
    QtMsgType type;
    std::string category;
    std::string file;
    std::string function;
    int line;
    QString text;
};

// The one guard at a time: a message handler is a plain function.
struct Held {
    std::mutex mutex;
    QtMessageHandler earlier = nullptr;
    bool installed = false;
    std::optional<QtStartLog> log;
    std::vector<HeldMessage> messages;
} held;

void hold(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    const std::lock_guard lock(held.mutex);
    const std::string category = context.category ? context.category : "";
    held.log->note(category, text.toStdString());
    if (type == QtFatalMsg) {
        // Qt would abort here, with a core dump and advice about reinstalling.
        std::fputs(held.log->failure_line(text.toStdString()).c_str(), stderr);
        std::_Exit(exit_no_display);
    }
    held.messages.push_back({type, category, context.file ? context.file : "",
                             context.function ? context.function : "", context.line, text});
}

// Qt's xcb plugin takes the value as QByteArray::toUInt with base 0 does,
// ignores it when it does not read, and creates every window with it when it
// does, crashing when the screen has no visual of that id.
bool x_screen_lacks_visual(const std::string& value)
{
    bool ok = false;
    const unsigned id = QByteArray::fromStdString(value).toUInt(&ok, 0);
    if (!ok || id == UINT_MAX)
        return false;
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    Display* display = x11 ? x11->display() : nullptr;
    if (display == nullptr)
        return false; // cannot tell; Qt's windows go their own way
    XVisualInfo wanted{};
    wanted.visualid = id;
    wanted.screen = DefaultScreen(display);
    int count = 0;
    XVisualInfo* found = XGetVisualInfo(display, VisualIDMask | VisualScreenMask, &wanted, &count);
    if (found != nullptr)
        XFree(found);
    return count == 0;
}

} // namespace

QtStartGuard::QtStartGuard(std::span<const std::string_view> args, const DisplayEnvironment& env)
{
    if (const auto visual = last_qt_option_value(args, "-visual"))
        m_visual = std::string(*visual);
    const auto platform = requested_platform(args, env);
    const std::lock_guard lock(held.mutex);
    held.log.emplace(platform ? std::optional<std::string>(*platform) : std::nullopt);
    held.messages.clear();
    held.earlier = qInstallMessageHandler(hold);
    held.installed = true;
}

QtStartGuard::~QtStartGuard()
{
    const std::lock_guard lock(held.mutex);
    if (held.installed)
        qInstallMessageHandler(held.earlier);
    held.installed = false;
}

std::optional<std::string> QtStartGuard::finish()
{
    std::optional<std::string> line;
    if (QGuiApplication::primaryScreen() == nullptr)
        line = no_screen_line(QGuiApplication::platformName().toStdString());
    else if (m_visual && QGuiApplication::platformName() == "xcb" && x_screen_lacks_visual(*m_visual))
        line = missing_visual_line(*m_visual);

    std::vector<HeldMessage> messages;
    {
        const std::lock_guard lock(held.mutex);
        qInstallMessageHandler(held.earlier);
        held.installed = false;
        messages.swap(held.messages);
    }
    if (!line) {
        for (const HeldMessage& m : messages) {
            const QMessageLogContext context(m.file.c_str(), m.line, m.function.c_str(), m.category.c_str());
            qt_message_output(m.type, context, m.text);
        }
    }
    return line;
}

} // namespace ui
