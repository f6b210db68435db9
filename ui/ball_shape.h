#pragma once
// The ball: a circle shape, outlined and filled solid.

#include "game/window.h"

#include <QWidget>

namespace ui {

class BallShape final : public QWidget {
public:
    BallShape(QSize size, game::Colour outline, game::Colour fill, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_outline;
    QColor m_fill;
};

} // namespace ui
