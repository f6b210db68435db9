#include "ui/fonts.h"

#include <QStringList>

namespace ui {

QFont make_font(const game::FontDesign& design)
{
    QFont font;
    if (design.face == game::Face::comic) {
        font.setFamilies({"Comic Neue", "Comic Sans MS", "DejaVu Sans"});
        font.setStyleHint(QFont::Cursive);
        // This face shows only the game's own ASCII captions (the title and
        // the wind label), which any of these faces has: no glyphs borrowed
        // from other fonts, so no list of them to sort out at start-up.
        font.setStyleStrategy(QFont::NoFontMerging);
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
