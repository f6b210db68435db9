#pragma once
// A label that shows its text as it is, never as rich text: for anything
// that may come from the other machine or the network.

#include <QLabel>

namespace ui {

inline QLabel* plain_label(const QString& object_name, const QString& text, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(object_name);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    return label;
}

} // namespace ui
