#pragma once
// The protocol's messages (messages.h) as lines of the wire: one compact
// JSON object of UTF-8 ending in "\n", at most max_message_bytes with its
// end, field "m" naming the message. A line that is longer, not JSON, not
// an object, of unknown "m", or with a field missing, ill-typed or out of
// its bounds, is refused with the reason; the link then fails with it.
//
// Bounds: numbers are whole and in [0, 2^53) (a hello's protocol and a
// failure's shot in the range of an int); core, nonce, match and digest are
// 16, 32, 32 (or empty in a join, and in an offer to pair) and 16
// lower-case hexadecimal digits, share, confirm and stream as messages.h
// says; a version is at most 64 characters, a reason 1024. An input is the
// match file's event object (record/match_lines.h), or {"event":"begin"}
// for the match beginning; a shot's texts are at most
// game::max_shared_entry_text characters each, and New never carries a
// flight step. Characters are counted as game::entry_characters counts them.

#include "net/messages.h"

#include <QByteArray>
#include <QByteArrayView>

#include <optional>
#include <string>

namespace net {

// Whether a shot may be sent: each text at most max_shared_entry_text
// characters. A game checks it before the shot fires there, so both fire
// the same texts.
[[nodiscard]] bool fits_on_wire(const game::ShotFired& shot);

// Why a message cannot travel as it stands ("nonce is not 32 lower-case
// hexadecimal digits"), or empty when it can. A reason over its bound is a
// fault here; encode cuts it instead.
[[nodiscard]] std::string wire_fault(const Message& message);

// The message's line, with its "\n", never over max_message_bytes. A
// refusal's or failure's reason is cut, at a character, to 1024 characters
// and to what fits in the line. Any other fault (a shot that does not
// fit_on_wire, a nonce that is not hexadecimal) is the sender's mistake:
// encode then returns an empty array and nothing should be sent.
[[nodiscard]] QByteArray encode(const Message& message);

struct Decoded {
    std::optional<Message> message;
    // Why the line was refused, in words, when there is no message.
    std::string error;
};

// A line as the line reader gives it, without its "\n" (one at its end is
// allowed). Every message it accepts encodes back to a line it reads as
// the same value.
[[nodiscard]] Decoded decode(QByteArrayView line);

} // namespace net
