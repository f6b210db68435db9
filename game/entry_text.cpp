#include "game/entry_text.h"

#include "game/utf8.h"

namespace game {

std::size_t entry_characters(std::string_view utf8)
{
    std::size_t count = 0;
    for (; !utf8.empty(); ++count) {
        const std::size_t length = first_utf8_sequence(utf8).length;
        utf8.remove_prefix(length == 0 ? 1 : length);
    }
    return count;
}

} // namespace game
