#pragma once
// `--replay FILE --verify`: the recorded match played again with no window
// at full speed, every event's digest checked. One line says how it went.

#include <string>

namespace ui {

struct ReplayCheck {
    int status = 0; // 0 when every event matched, 1 otherwise
    std::string line;
};

[[nodiscard]] ReplayCheck check_replay(const std::string& path);

} // namespace ui
