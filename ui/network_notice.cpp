#include "ui/network_notice.h"

#include "ui/message_box.h"
#include "ui/shown_text.h"

#include <QApplication>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTextBoundaryFinder>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace ui {

namespace {

constexpr QChar zero_width_space(0x200b);

// The path elided in the middle while the field is only looked at; whole
// while it has the keyboard, so that what is selected and copied is the
// whole path.
class PathField final : public QLineEdit {
public:
    PathField(const QString& path, QWidget* parent) : QLineEdit(parent), m_path(path)
    {
        setObjectName(QStringLiteral("notice_path"));
        setReadOnly(true);
        setToolTip(path);
        show_elided();
    }

protected:
    void focusInEvent(QFocusEvent* event) override
    {
        setText(m_path);
        QLineEdit::focusInEvent(event);
    }
    void focusOutEvent(QFocusEvent* event) override
    {
        QLineEdit::focusOutEvent(event);
        // The field's own menu takes the keyboard for a moment: its Copy
        // copies the whole path.
        if (event->reason() != Qt::PopupFocusReason)
            show_elided();
    }
    void resizeEvent(QResizeEvent* event) override
    {
        QLineEdit::resizeEvent(event);
        if (!hasFocus())
            show_elided();
    }

private:
    void show_elided()
    {
        // The room inside the frame, less a character of the frame's own
        // margins.
        const int room = contentsRect().width() - textMargins().left() - textMargins().right()
                         - fontMetrics().averageCharWidth();
        setText(fontMetrics().elidedText(m_path, Qt::ElideMiddle, std::max(room, 0)));
        setCursorPosition(0);
    }

    QString m_path;
};

// Past this width QMessageBox wraps on its own terms, and past a narrower
// one on a small screen it cuts the box: the box stays within both.
int widest_box(const QWidget& window)
{
    const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    const int screen_width = screen ? screen->availableGeometry().width() : 800;
    return std::min(screen_width / 2, 500);
}

// The text in a label of the box's own in place of QMessageBox's, which
// cannot wrap a long word; text() keeps the text as shown.
void replace_label(QMessageBox& box, QWidget& window, const QString& shown, const QString& path)
{
    auto* own = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    const int index = own && grid ? grid->indexOf(own) : -1;
    if (index < 0)
        return;
    int row = 0;
    int column = 0;
    int rows = 0;
    int columns = 0;
    grid->getItemPosition(index, &row, &column, &rows, &columns);
    own->hide();

    auto* body = new QWidget(&box);
    body->setObjectName(QStringLiteral("notice_body"));
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(own->contentsMargins());
    auto* label = new QLabel(body);
    label->setObjectName(QStringLiteral("notice_text"));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setText(breakable(shown));
    layout->addWidget(label);
    PathField* field = path.isEmpty() ? nullptr : new PathField(path, body);
    if (field)
        layout->addWidget(field);
    grid->addWidget(body, row, column, rows, columns);

    // As wide as the text on one line, and wide enough for the title, up to
    // the widest box.
    const int natural = QFontMetrics(label->font()).boundingRect(QRect(), 0, shown).width();
    const int for_title = title_bar_width(box, box.windowTitle());
    label->setMinimumWidth(0);
    const int around = grid->totalMinimumSize().width() - body->minimumSizeHint().width()
                       + layout->contentsMargins().left() + layout->contentsMargins().right();
    int width = std::max(natural, for_title - around);
    width = std::max(std::min(width, widest_box(window) - around), 100);
    label->setMinimumWidth(width);
    if (field)
        field->setMinimumWidth(width);
}

} // namespace

QString breakable(const QString& text, int longest)
{
    std::vector<QStringView> characters;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    qsizetype from = 0;
    for (qsizetype to = graphemes.toNextBoundary(); to > 0; to = graphemes.toNextBoundary()) {
        characters.push_back(QStringView(text).mid(from, to - from));
        from = to;
    }
    const auto is_space = [](QStringView character) { return character.front().isSpace(); };

    QString out;
    out.reserve(text.size());
    for (auto at = characters.begin(); at != characters.end();) {
        if (is_space(*at)) {
            out += *at++;
            continue;
        }
        const auto run_end = std::find_if(at, characters.end(), is_space);
        const bool long_run = run_end - at > longest;
        for (; at != run_end; ++at) {
            out += *at;
            if (long_run && at + 1 != run_end)
                out += zero_width_space;
        }
    }
    return out;
}

QMessageBox* show_network_notice(QWidget& window, const QString& text, const QString& path)
{
    // Words from the other game are shown as they are, never as markup.
    QMessageBox* box = make_message_box(window, QString(), QGuiApplication::applicationDisplayName()).release();
    box->setTextFormat(Qt::PlainText);
    box->setText(shown_lines(text));
    box->setObjectName(QStringLiteral("network_notice"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    replace_label(*box, window, box->text(), path);

    // Without a window manager nothing hands the window the keyboard back.
    QObject::connect(box, &QDialog::finished, &window, [&window, box] {
        QWidget* active = QApplication::activeWindow();
        if (window.isVisible() && (active == nullptr || active == box))
            window.activateWindow();
    });
    box->show();
    // A window manager may open a box beside the game inactive, and without
    // one nothing gives it the keyboard.
    box->raise();
    box->activateWindow();
    box->button(QMessageBox::Ok)->setFocus();
    return box;
}

} // namespace ui
