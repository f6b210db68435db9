#include "ui/font_warm_up.h"

#include <fontconfig/fontconfig.h>

namespace ui {

FontWarmUp::FontWarmUp()
{
    // The same fontconfig Qt uses. FcInit is safe from any thread; a second
    // call returns at once.
    m_thread = std::thread([] { FcInit(); });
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
