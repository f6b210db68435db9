#include "ui/font_warm_up.h"

#include <dlfcn.h>

namespace ui {

FontWarmUp::FontWarmUp()
{
    // Qt's own fontconfig, found among the libraries already loaded rather
    // than linked for this: the game needs no fontconfig headers to build.
    // FcInit is safe from any thread; a second call returns at once.
    using Init = int (*)();
    if (const auto init = reinterpret_cast<Init>(dlsym(RTLD_DEFAULT, "FcInit")))
        m_thread = std::thread([init] { init(); });
}

FontWarmUp::~FontWarmUp()
{
    wait();
}

void FontWarmUp::wait()
{
    if (m_thread.joinable())
        m_thread.join();
}

} // namespace ui
