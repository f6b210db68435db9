// Starts a program and watches the X server for its first window: the time
// from exec to the window being mapped, and to one pixel of its client area
// showing the sky colour (the first frame drawn). Then it reports the
// program's pid and waits for it to end, so whoever started the probe can
// measure the program and end it.
//
//   startup_probe PIXEL_X PIXEL_Y_FROM_BOTTOM TIMEOUT_MS program [args...]
//
// The pixel is given from the window's bottom-left corner, so a menu bar of
// any height above the client area does not move it. Prints one line:
//   pid=<pid> mapped_ms=<ms> frame_ms=<ms>
// (-1 for what did not happen within the timeout).

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto poll_period = std::chrono::milliseconds(2);

double ms_since(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

bool is_sky(Display* display, int x, int y)
{
    XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr)
        return false;
    const unsigned long pixel = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    XColor colour{};
    colour.pixel = pixel;
    XQueryColor(display, DefaultColormap(display, DefaultScreen(display)), &colour);
    return colour.red >> 8 == 0 && colour.green >> 8 == 255 && colour.blue >> 8 == 255;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s PIXEL_X PIXEL_Y_FROM_BOTTOM TIMEOUT_MS program [args...]\n", argv[0]);
        return 2;
    }
    const int pixel_x = std::atoi(argv[1]);
    const int pixel_up = std::atoi(argv[2]);
    const double timeout_ms = std::atof(argv[3]);

    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "startup_probe: cannot open the display\n");
        return 2;
    }
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, False);
    fcntl(ConnectionNumber(display), F_SETFD, FD_CLOEXEC);

    const auto start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        execvp(argv[4], argv + 4);
        std::_Exit(127);
    }
    if (pid < 0)
        return 2;

    double mapped_ms = -1;
    double frame_ms = -1;
    Window window = 0;
    int sample_x = 0;
    int sample_y = 0;
    while (frame_ms < 0 && ms_since(start) < timeout_ms) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify && window == 0 && !event.xmap.override_redirect) {
                mapped_ms = ms_since(start);
                window = event.xmap.window;
            }
        }
        if (window != 0) {
            XWindowAttributes attributes;
            Window child;
            if (XGetWindowAttributes(display, window, &attributes) != 0
                && XTranslateCoordinates(display, window, root, 0, 0, &sample_x, &sample_y, &child) != 0) {
                sample_x += pixel_x;
                sample_y += attributes.height - pixel_up;
                if (is_sky(display, sample_x, sample_y))
                    frame_ms = ms_since(start);
            }
        }
        if (frame_ms < 0) {
            pollfd connection{ConnectionNumber(display), POLLIN, 0};
            poll(&connection, 1, static_cast<int>(poll_period.count()));
        }
    }
    std::printf("pid=%d mapped_ms=%.2f frame_ms=%.2f\n", static_cast<int>(pid), mapped_ms, frame_ms);
    std::fflush(stdout);
    XCloseDisplay(display);

    int status = 0;
    waitpid(pid, &status, 0);
    return 0;
}
