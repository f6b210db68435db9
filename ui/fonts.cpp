#include "ui/fonts.h"

#include <QStringList>

namespace ui {

QFont make_font(const game::FontDesign& design)
{
    QFont font;
    if (design.face == game::Face::comic) {
        font.setFamilies({"Comic Neue", "Comic Sans MS", "DejaVu Sans"});
        font.setStyleHint(QFont::Cursive);
    } else {
        font.setFamilies({"Liberation Sans", "MS Sans Serif", "Arial", "DejaVu Sans"});
        font.setStyleHint(QFont::SansSerif);
    }
    font.setPixelSize(design.pixel_size);
    font.setWeight(design.bold ? QFont::Bold : QFont::Normal);
    font.setUnderline(design.underline);
    return font;
}

} // namespace ui
