#include "ui/input_panel.h"

#include "game/window.h"
#include "ui/colours.h"

#include <QPainter>

namespace ui {

namespace {

// The caption starts this far in from the frame's left end.
constexpr int caption_indent = 8;
// Sky either side of the caption's text, where the frame breaks off.
constexpr int caption_gap = 2;

const QColor etch_dark(128, 128, 128);
const QColor etch_light(255, 255, 255);

} // namespace

QRect InputPanel::frame_rect() const
{
    // The line at the caption's vertical middle; the rect ends one pixel
    // short of the panel on the right and at the bottom, for the white line.
    const int top = fontMetrics().height() / 2;
    return QRect(0, top, width() - 1, height() - 1 - top);
}

QRect InputPanel::caption_rect() const
{
    const QFontMetrics metrics = fontMetrics();
    return QRect(caption_indent + caption_gap, 0, metrics.horizontalAdvance(title()), metrics.height());
}

void InputPanel::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    const QColor sky = to_qcolor(game::sky_cyan);
    painter.fillRect(rect(), sky);

    // Etched: a dark line, and a white one a pixel to the right and below.
    const QRect frame = frame_rect();
    painter.setPen(etch_light);
    painter.drawRect(frame.translated(1, 1).adjusted(0, 0, -1, -1));
    painter.setPen(etch_dark);
    painter.drawRect(frame.adjusted(0, 0, -1, -1));

    if (title().isEmpty())
        return;
    const QRect caption = caption_rect();
    painter.fillRect(caption.adjusted(-caption_gap, 0, caption_gap, 0), sky);
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    painter.drawText(caption, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, title());
}

} // namespace ui
