#pragma once
// Text from the network or from the other machine, as the game's labels,
// lists and boxes show it: nothing in it can reorder, hide or break what is
// shown around it.

#include <QString>

namespace ui {

// `text` with every character that is not shown as itself escaped, in the
// form the usage errors use for controls:
// - C0 controls and DEL as \xNN;
// - C1 controls, the line and paragraph separators, format characters
//   (Unicode category Cf: the bidi marks, embeddings, overrides and
//   isolates, the Arabic letter mark, zero-width joiners and spaces, the
//   byte order mark, tags, ...) and lone surrogates as \uNNNN, or
//   \UNNNNNNNN beyond U+FFFF.
// Everything else, backslashes too, is kept as it is.
QString shown_text(const QString& text);

// The same line by line: each '\n' is kept as a line break. For a box
// whose own text has lines, with words from the network in them.
QString shown_lines(const QString& text);

} // namespace ui
