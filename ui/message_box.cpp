#include "ui/message_box.h"

#include <QIcon>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QPushButton>

namespace ui {

// The title bar's font is the window manager's; the box's own font in bold
// is a fair stand-in and errs wide.
int title_bar_width(const QWidget& box, const QString& title)
{
    QFont font = box.font();
    font.setBold(true);
    return QFontMetrics(font).horizontalAdvance(title) + title_bar_room;
}

namespace {

// QMessageBox wraps any text wider than half the screen (or 500 px) and
// then fixes its own size from its layout's minimum: a label that cannot
// be narrower than its text on one line keeps the text on one line, and
// widening it widens the box.
void fit(QMessageBox& box, const QString& title)
{
    auto* label = box.findChild<QLabel*>("qt_msgbox_label");
    if (label == nullptr)
        return;
    const bool wraps = label->wordWrap();
    label->setWordWrap(false);
    const int label_width = label->sizeHint().width();
    label->setWordWrap(wraps);
    label->setMinimumWidth(label_width);

    const int wanted = title_bar_width(box, title);
    const int box_width = box.layout()->totalMinimumSize().width();
    if (box_width < wanted)
        label->setMinimumWidth(label_width + wanted - box_width);
}

} // namespace

std::unique_ptr<QMessageBox> make_message_box(QWidget& parent, const QString& text, const QString& title)
{
    auto box = std::make_unique<QMessageBox>(QMessageBox::NoIcon, title, text, QMessageBox::Ok, &parent);
    // No icon at all, not even the style's one on the button.
    box->button(QMessageBox::Ok)->setIcon(QIcon());
    fit(*box, title);
    return box;
}

void open_message_box(QMessageBox& box)
{
    // Modal as the game's boxes always were: the window takes no input
    // until the box is closed, though its event loop runs on.
    box.setWindowModality(Qt::ApplicationModal);
    box.show();
}

void give_back_activation(QWidget& parent)
{
    // A window manager hands the activation back to the window the box
    // belonged to; without one nothing does, and the window would show no
    // focus frame, caret or marked text until clicked.
    QWidget* window = parent.window();
    if (window->isVisible() && !window->isActiveWindow())
        window->activateWindow();
}

} // namespace ui
