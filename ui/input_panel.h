#pragma once
// A player's input panel: a classic etched frame on the sky, its caption
// set into the frame's top edge. It paints itself, whatever the style, so
// the inside is exactly the sky colour and the frame shows on it. The
// children stand where the design puts them, measured from the panel's
// top-left corner; the frame's top line runs through the caption's middle,
// above them.

#include <QGroupBox>

namespace ui {

class InputPanel final : public QGroupBox {
public:
    using QGroupBox::QGroupBox;

    // Where the frame lies within the panel: its outer dark line, the white
    // line one pixel inside and below it.
    [[nodiscard]] QRect frame_rect() const;
    // Where the caption's text is painted, over the sky.
    [[nodiscard]] QRect caption_rect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace ui
