// Fontconfig, which Qt matches every font through, reads its configuration
// and its font caches on first use: about a quarter of the work up to the
// window's first frame, and the same whichever fonts follow. FontWarmUp has
// it done on a thread of its own while the main thread starts Qt (loading
// its plugins, connecting to the display), and the main thread waits for it
// before it builds anything that needs a font, so fontconfig is never read
// twice and nothing a player sees changes: only when it is read.
#pragma once

#include <thread>

namespace ui {

class FontWarmUp {
public:
    // Starts the thread.
    FontWarmUp();
    // Waits for it, if it has not been waited for.
    ~FontWarmUp();
    FontWarmUp(const FontWarmUp&) = delete;
    FontWarmUp& operator=(const FontWarmUp&) = delete;

    // Returns once fontconfig has read its configuration.
    void wait();

private:
    std::thread m_thread;
};

} // namespace ui
