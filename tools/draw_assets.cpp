// Draws every picture of the game and writes them as PNG files:
//     draw_assets <output folder>
// Sprites are written as plain RGB with their transparent colour painted in;
// icons and the cursor keep their alpha. The window icon is also written as
// a scalable SVG.

#include "assets/sprite_pictures.h"
#include "pictures.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QString>

#include <cstdio>
#include <functional>
#include <string_view>
#include <utility>

namespace {

// The size is checked before anything is saved, so a picture that differs from its expected width
// or height is reported and leaves no new file. Failure comes back as false instead of ending the
// program, which lets main() carry on with the other pictures.
bool write(const QDir& folder, std::string_view name, const QImage& image, int width, int height,
           QImage::Format format)
{
    // A string_view need not end in a null character, so its length is passed along.
    const QString file = folder.filePath(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())) + ".png");
    if (image.width() != width || image.height() != height) {
        std::fprintf(stderr, "%s: drawn %dx%d, must be %dx%d\n", qPrintable(file), image.width(),
                     image.height(), width, height);
        return false;
    }
    // RGB32 has no alpha channel, while ARGB32 keeps it, so the caller's format decides whether
    // transparency reaches the PNG.
    if (!image.convertToFormat(format).save(file, "PNG")) {
        std::fprintf(stderr, "%s: cannot write\n", qPrintable(file));
        return false;
    }
    std::printf("%s\n", qPrintable(file));
    return true;
}

bool write_svg(const QDir& folder, std::string_view file_name, const QByteArray& document)
{
    QFile file(folder.filePath(QString::fromUtf8(file_name.data(), static_cast<qsizetype>(file_name.size()))));
    // A short write counts as a failure, just like a file that cannot be opened.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(document) != document.size()) {
        std::fprintf(stderr, "%s: cannot write\n", qPrintable(file.fileName()));
        return false;
    }
    std::printf("%s\n", qPrintable(file.fileName()));
    return true;
}

// Looks the name up in a table of drawing functions and runs only the one that matches. An unknown
// name falls through to a null image, which measures 0x0, so write() rejects it against any real
// sprite size.
QImage draw_sprite(std::string_view name)
{
    using namespace tools;
    const std::pair<std::string_view, std::function<QImage()>> drawers[] = {
        {"sun", draw_sun},       {"bird", draw_bird},     {"cloud_small", draw_cloud_small},
        {"cloud_large", draw_cloud_large}, {"cloud", draw_cloud}, {"green_cannon", draw_green_cannon},
        {"red_cannon", draw_red_cannon}, {"explosion", draw_explosion},   {"blast", draw_blast},
    };
    for (const auto& [drawn, draw] : drawers)
        if (drawn == name)
            return draw();
    return {};
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    // mkpath() also creates missing parent folders.
    if (!folder.exists() && !QDir().mkpath(folder.path())) {
        std::fprintf(stderr, "%s: cannot create\n", argv[1]);
        return 1;
    }

    bool ok = true;
    // The &= operator does not short-circuit, so after one failure the remaining files are still
    // attempted and each problem gets its own message. A single false keeps ok false until the
    // exit code is chosen.
    for (const assets::SpritePicture& sprite : assets::sprite_pictures)
        ok &= write(folder, sprite.name, draw_sprite(sprite.name), sprite.width, sprite.height,
                    QImage::Format_RGB32);
    for (const assets::IconPicture& icon : assets::window_icons)
        ok &= write(folder, icon.name, tools::draw_window_icon(icon.size), icon.size, icon.size,
                    QImage::Format_ARGB32);
    for (const assets::IconPicture& icon : assets::dialog_icons)
        ok &= write(folder, icon.name, tools::draw_dialog_icon(icon.size), icon.size, icon.size,
                    QImage::Format_ARGB32);
    ok &= write_svg(folder, assets::scalable_window_icon, tools::draw_window_icon_svg());
    const assets::IconPicture& cursor = assets::title_cursor_picture;
    ok &= write(folder, cursor.name, tools::draw_title_cursor(), cursor.size, cursor.size,
                QImage::Format_ARGB32);
    return ok ? 0 : 1;
}
