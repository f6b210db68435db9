/*
 * Gives widgets their screen reader texts and removes marked children from what a reader sees of
 * their parent. The texts come from a fixed table looked up by control, except that the wind
 * label's description is copied from its caption. Hiding works through two dynamic properties, one
 * on the parent and one on the child: an accessibility factory checks the first when Qt asks for
 * the parent's interface, and the interface it creates checks the second whenever its children are
 * queried.
 */
#include "ui/accessible_names.h"
#include "ui/qt_text.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>

#include <array>
#include <vector>
#include <utility>

namespace ui {

namespace {

using game::Control;

// clang-format off
// The title is one name over two labels; either starts the game.
constexpr std::array<std::pair<Control, AccessibleText>, 13> texts{{
    {Control::green_panel,    {"Green's input", "Green's turn: enter an angle and a velocity, then fire"}},
    {Control::green_angle,    {"Green's angle", "Firing angle in degrees, 20 to 90; Enter fires"}},
    {Control::green_velocity, {"Green's velocity", "Firing velocity, 5 or more; Enter fires"}},
    {Control::green_fire,     {"Fire green's shot", "Fires with green's angle and velocity"}},
    {Control::red_panel,      {"Red's input", "Red's turn: enter an angle and a velocity, then fire"}},
    {Control::red_angle,      {"Red's angle", "Firing angle in degrees, 20 to 90; Enter fires"}},
    {Control::red_velocity,   {"Red's velocity", "Firing velocity, 5 or more; Enter fires"}},
    {Control::red_fire,       {"Fire red's shot", "Fires with red's angle and velocity"}},
    {Control::green_score,    {"Green's score", "Rounds green has won"}},
    {Control::red_score,      {"Red's score", "Rounds red has won"}},
    {Control::wind_label,     {"Wind", ""}},
    {Control::title,          {"Zwack Pliff", "Click it or press a key to start"}},
    {Control::subtitle,       {"Zwack Pliff", "Click it or press a key to start"}},
}};
// clang-format on

constexpr const char* hides_children = "zwack_hides_children_from_readers";
constexpr const char* hidden = "zwack_hidden_from_readers";

// A plain widget as a screen reader sees it, without its hidden children.
class WithoutHiddenChildren final : public QAccessibleWidget {
public:
    using QAccessibleWidget::QAccessibleWidget;

    // The count, child() and indexOfChild() must all work from the same filtered list, or an index
    // from one would name a different child in another.
    [[nodiscard]] int childCount() const override { return static_cast<int>(shown_children().size()); }

    [[nodiscard]] QAccessibleInterface* child(int index) const override
    {
        const std::vector<QAccessibleInterface*> children = shown_children();
        // An index outside the filtered list gives null, even if the widget has that many children
        // in all.
        if (index < 0 || index >= static_cast<int>(children.size()))
            return nullptr;
        return children[static_cast<std::size_t>(index)];
    }

    [[nodiscard]] int indexOfChild(const QAccessibleInterface* child) const override
    {
        const std::vector<QAccessibleInterface*> children = shown_children();
        for (std::size_t i = 0; i < children.size(); ++i)
            if (children[i] == child)
                return static_cast<int>(i);
        return -1;
    }

    // Hidden children are passed over here as well, so pointing at a picture does not reveal it.
    // The first visible match in child order wins.
    [[nodiscard]] QAccessibleInterface* childAt(int x, int y) const override
    {
        for (QAccessibleInterface* child : shown_children())
            if (!child->state().invisible && child->rect().contains(x, y))
                return child;
        return nullptr;
    }

private:
    // Built anew on every call, so a child marked or added later is taken into account at the next
    // query.
    [[nodiscard]] std::vector<QAccessibleInterface*> shown_children() const
    {
        std::vector<QAccessibleInterface*> out;
        // The base class must be named here and below: a plain childCount() or child() would reach
        // the overrides above, which call this function again without end.
        const int all = QAccessibleWidget::childCount();
        for (int i = 0; i < all; ++i) {
            QAccessibleInterface* child = QAccessibleWidget::child(i);
            if (child != nullptr && !child->object()->property(hidden).toBool())
                out.push_back(child);
        }
        return out;
    }
};

QAccessibleInterface* hiding_factory(const QString& class_name, QObject* object)
{
    // Null tells Qt that this factory does not handle the object, and the usual interface is used.
    if (class_name != QLatin1String("QWidget") || !object->property(hides_children).toBool())
        return nullptr;
    auto* widget = qobject_cast<QWidget*>(object);
    // Qt's accessibility cache takes ownership of the new interface. It also keeps the one it has
    // for an object, which is why the property must be set before the parent's interface is first
    // asked for.
    return widget != nullptr ? new WithoutHiddenChildren(widget) : nullptr;
}

} // namespace

void let_hide_children_from_readers(QWidget& parent)
{
    // A static initialiser runs once, so the factory is installed a single time however many
    // parents are set up.
    static const bool installed = [] {
        QAccessible::installFactory(hiding_factory);
        return true;
    }();
    (void)installed;
    parent.setProperty(hides_children, true);
}

void hide_from_readers(QWidget& child)
{
    child.setProperty(hidden, true);
}

AccessibleText accessible_text(Control control)
{
    // A linear search; an unlisted control gets two empty views. The views refer to string
    // literals and stay valid after the return.
    for (const auto& [c, text] : texts)
        if (c == control)
            return text;
    return {};
}

void set_accessible_text(QWidget& widget, Control control)
{
    const AccessibleText text = accessible_text(control);
    // An empty text leaves the widget's present name or description as it is.
    if (!text.name.empty())
        widget.setAccessibleName(to_qstring(text.name));
    if (!text.description.empty())
        widget.setAccessibleDescription(to_qstring(text.description));
    // The table has no description for the wind, so the caption already on the label supplies it.
    caption_changed(widget, control);
}

void caption_changed(QWidget& widget, Control control)
{
    // Other controls keep their fixed description when their text changes.
    if (control != Control::wind_label)
        return;
    // Reads the label's current text, so call this after the new caption is set. A widget that is
    // not a QLabel is left alone.
    if (auto* label = qobject_cast<QLabel*>(&widget))
        widget.setAccessibleDescription(label->text());
}

} // namespace ui
