#pragma once
// The game's message boxes: which one it shows, and its texts.

#include "game/controls.h"

#include <cstdint>
#include <string_view>

namespace game {

enum class MessageKind : std::uint8_t { green_destroyed, red_destroyed, credits };

// The game's own texts.
namespace texts {
inline constexpr std::string_view red_destroyed = "Red is history";
inline constexpr std::string_view green_destroyed = "Green eats dust !";
inline constexpr std::string_view credits =
    "ZWACK PLIFF - a tek-demo - shamelessly ripped off from Kanonen Krieg 3000 - by Ferdinand Quibble";
inline constexpr std::string_view credits_title = "Go on, Krendle Interactive, sue me!";
} // namespace texts

struct MessageText {
    std::string_view text;
    // Empty: the application's title, "Zwack Pliff".
    std::string_view title;
};

constexpr MessageText message_text(MessageKind kind)
{
    switch (kind) {
    case MessageKind::green_destroyed: return {texts::green_destroyed, {}};
    case MessageKind::red_destroyed: return {texts::red_destroyed, {}};
    case MessageKind::credits: return {texts::credits, texts::credits_title};
    }
    return {};
}

// The box that ends a round: the loser's cannon destroyed.
constexpr MessageKind destroyed_message(Side loser)
{
    return loser == Side::red ? MessageKind::red_destroyed : MessageKind::green_destroyed;
}

constexpr bool ends_round(MessageKind kind)
{
    return kind != MessageKind::credits;
}

} // namespace game
