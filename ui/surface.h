#pragma once
// The window's persistent drawing surface: a picture the client area
// repaints itself from, and the game's drawing operations on it.
//
// While persistent drawing is off, drawing and clearing change nothing.
// Every frame on this toolkit is painted afresh from the picture, so what
// was drawn beside it would vanish at the next repaint anyway; the game
// never draws while it is off.

#include "game/playfield.h"
#include "ui/colours.h"

#include <QImage>
#include <QWidget>

#include <functional>

namespace ui {

class Surface final : public QWidget {
public:
    explicit Surface(QWidget* parent = nullptr);

    void set_persistent_drawing(bool on) { m_persistent = on; }
    [[nodiscard]] bool persistent_drawing() const { return m_persistent; }

    void clear();
    // Both corners' pixels included; outline and interior in `colour`.
    void fill_box(game::TwipPoint corner1, game::TwipPoint corner2, game::Colour colour);
    // Outline and interior in `colour`.
    void fill_disc(game::TwipPoint centre, float radius, game::Colour colour);

    // Runs once, after the surface's first frame is painted.
    std::function<void()> on_first_paint;

    // The persistent picture, at the screen's pixel ratio; null until the
    // first drawing, so start-up does not pay for an empty picture.
    [[nodiscard]] const QImage& picture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paint(const QPaintEvent& event);
    // A window moved to a screen of another pixel ratio keeps its picture.
    void match_pixel_ratio();
    // The picture, made on first use.
    QImage& drawable();

    QImage m_picture;
    bool m_persistent = true;
};

} // namespace ui
