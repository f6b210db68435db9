#include "ui/shown_text.h"

#include <QChar>
#include <QStringList>

namespace ui {

namespace {

bool shown_escaped(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        return false;
    }
}

void append_escape(QString& out, char32_t c)
{
    if (c < 0x20 || c == 0x7f)
        out += QStringLiteral("\\x%1").arg(unsigned(c), 2, 16, QChar(u'0'));
    else if (c <= 0xffff)
        out += QStringLiteral("\\u%1").arg(unsigned(c), 4, 16, QChar(u'0'));
    else
        out += QStringLiteral("\\U%1").arg(unsigned(c), 8, 16, QChar(u'0'));
}

} // namespace

QString shown_text(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar unit = text.at(i);
        char32_t c = unit.unicode();
        qsizetype length = 1;
        if (unit.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(unit, text.at(i + 1));
            length = 2;
        }
        if (shown_escaped(c))
            append_escape(out, c);
        else
            out += QStringView(text).mid(i, length);
        i += length - 1;
    }
    return out;
}

QString shown_lines(const QString& text)
{
    QStringList lines = text.split(u'\n');
    for (QString& line : lines)
        line = shown_text(line);
    return lines.join(u'\n');
}

} // namespace ui
