/*
 * Builds the fixed layout of the Connecting window from measurements in twips, converted to pixels
 * here. The caller sets the size, centres the dialog and connects the Cancel button.
 */
#include "ui/connecting_controls.h"

#include "ui/fonts.h"
#include "ui/icon_set.h"
#include "ui/twips.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QRect>
#include <QScreen>

namespace ui {

namespace {

QRect twip_rect(int left, int top, int width, int height)
{
    return {to_pixel(left), to_pixel(top), to_pixel(width), to_pixel(height)};
}

} // namespace

// At 96 dpi a pixel is 15 twips, which makes this 402 by 83 pixels.
QSize connecting_client_size()
{
    return {to_pixel(6030), to_pixel(1245)};
}

QPushButton* add_connecting_controls(QDialog& dialog)
{
    dialog.setWindowTitle(QStringLiteral("Connecting"));
    dialog.setWindowIcon(icon_set(assets::dialog_icons));
    // The window's own sans serif, at 8.25 pt.
    dialog.setFont(make_font(game::default_font));

    // Created first, so first in the focus order.
    auto* cancel_button = new QPushButton(QStringLiteral("Cancel"), &dialog);
    cancel_button->setObjectName(QStringLiteral("CancelButton"));
    cancel_button->setGeometry(twip_rect(4590, 390, 1215, 375));

    auto* label = new QLabel(QStringLiteral("PRESS WAIT FOR A CONNECTION ..."), &dialog);
    label->setObjectName(QStringLiteral("Label1"));
    label->setGeometry(twip_rect(705, 450, 3615, 435));
    return cancel_button;
}

// Call it once the size is final. The screen's geometry includes its offset on the desktop, so a
// parent on a second monitor keeps the dialog there; without a parent the primary screen serves.
void centre_on_screen(QDialog& dialog, const QWidget* parent)
{
    if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(0, 0), dialog.size());
        frame.moveCenter(screen->geometry().center());
        dialog.move(frame.topLeft());
    }
}

} // namespace ui
