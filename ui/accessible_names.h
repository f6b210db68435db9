#pragma once
// What a screen reader says for each control a player meets: its name and,
// where the name alone leaves a question, a description. Labels that say
// what they are ("Angle", "Velocity") and the pictures have none.

#include "game/window.h"

#include <string_view>

class QWidget;

namespace ui {

struct AccessibleText {
    std::string_view name;
    std::string_view description;
};

// Empty for a control that reads well as it is.
AccessibleText accessible_text(game::Control control);

// Gives the widget its name and description, if the control has any.
void set_accessible_text(QWidget& widget, game::Control control);

// The wind label is named "Wind"; its caption, the wind itself, is its
// description and follows every new caption.
void caption_changed(QWidget& widget, game::Control control);

// The playfield's pictures (sun, clouds, birds, cannons, blasts, the ball)
// tell a screen reader nothing: `parent`, a plain widget, leaves every child
// marked with hide_from_readers() out of what it shows a screen reader.
// Call it before the parent is first shown.
void let_hide_children_from_readers(QWidget& parent);
void hide_from_readers(QWidget& child);

} // namespace ui
