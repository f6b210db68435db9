#include "ui/command_line_scan.h"

#include "ui/qt_text.h"

#include <QCommandLineParser>
#include <QStringList>

#include <algorithm>
#include <map>

namespace ui {
namespace {

// What names an option in the messages: "--name" of "--name=value", as a
// long option is written; an argument with one dash whole, as Qt sees it.
std::string_view option_as_typed(std::string_view arg)
{
    return arg.starts_with("--") ? arg.substr(0, arg.find('=')) : arg;
}

// The name Qt looks an option up by: past its dashes, up to any '='.
std::string_view name_in(std::string_view arg)
{
    const std::string_view named = arg.substr(arg.starts_with("--") ? 2 : 1);
    return named.substr(0, named.find('='));
}

std::optional<std::string_view> after_equals(std::string_view arg)
{
    const std::size_t equals = arg.find('=');
    if (equals == std::string_view::npos)
        return std::nullopt;
    return arg.substr(equals + 1);
}

void declare(QCommandLineParser& parser, std::span<const OptionName> options)
{
    for (const OptionName& option : options) {
        QStringList names;
        for (std::string_view name : option.names)
            names.append(to_qstring(name));
        QCommandLineOption declared(names);
        if (option.takes_value)
            declared.setValueName(QStringLiteral("value"));
        if (option.qt)
            declared.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(declared);
    }
}

// The option Qt found under `name`, one of those it was told of.
const OptionName& declared_as(std::span<const OptionName> options, const QString& name)
{
    return *std::ranges::find_if(options, [&](const OptionName& option) {
        return std::ranges::any_of(option.names, [&](std::string_view alias) { return to_qstring(alias) == name; });
    });
}

// Qt tells what it found kind by kind, each in the order typed: the options
// it knows with their values, the names it does not know, the rest. Which
// came first, and what exactly was typed, it does not tell; so one walk
// along the arguments, split as Qt splits them, takes each option in turn
// from what Qt found and pins it to the argument it came from.
// What Qt found of the options, taken in the order they were typed.
class FoundOptions {
public:
    FoundOptions(const QCommandLineParser& parser, std::span<const std::string_view> args,
                 std::span<const OptionName> options)
        : m_parser(parser), m_found(parser.optionNames()), m_args(args), m_options(options)
    {
    }

    // The option typed at args[i]; its value, when it is the next
    // argument, moves `i` past it. An error ends the scan.
    ScannedArgument take(std::size_t& i)
    {
        using Kind = ScannedArgument::Kind;
        const std::string_view arg = m_args[i];
        const std::string_view typed = option_as_typed(arg);
        if (m_next == m_found.size() || m_found[m_next] != to_qstring(name_in(arg)))
            return {Kind::unknown_option, {}, typed, {}, false};
        const QString& name = m_found[m_next++];
        const OptionName& option = declared_as(m_options, name);
        const auto joined = after_equals(arg);
        ScannedArgument known{Kind::option, name.toStdString(), typed, joined, joined.has_value()};
        if (!option.takes_value && joined)
            return {Kind::unexpected_value, known.name, typed, {}, false};
        if (!option.takes_value)
            return known;
        const qsizetype taken = m_values_taken[option.names.front()]++;
        if (joined)
            return known;
        // Its value is the next argument, whatever that is; the last one
        // has none.
        if (taken == m_parser.values(name).size())
            return {Kind::missing_value, known.name, typed, {}, false};
        known.value = m_args[++i];
        return known;
    }

private:
    const QCommandLineParser& m_parser;
    const QStringList m_found;
    std::span<const std::string_view> m_args;
    std::span<const OptionName> m_options;
    qsizetype m_next = 0;
    // The values Qt found of each option, by its first name, taken so far.
    std::map<std::string_view, qsizetype> m_values_taken;
};

std::vector<ScannedArgument> in_typed_order(const QCommandLineParser& parser, std::span<const std::string_view> args,
                                            std::span<const OptionName> options)
{
    using Kind = ScannedArgument::Kind;
    FoundOptions found(parser, args, options);
    std::vector<ScannedArgument> scanned;
    bool options_ended = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (!options_ended && arg == "--") {
            options_ended = true;
            scanned.push_back({Kind::options_end, {}, arg, {}, false});
            continue;
        }
        // "-" alone is an argument to Qt too.
        if (options_ended || arg.size() < 2 || !arg.starts_with('-')) {
            scanned.push_back({Kind::argument, {}, arg, {}, false});
            continue;
        }
        scanned.push_back(found.take(i));
        if (scanned.back().kind != Kind::option)
            return scanned;
    }
    return scanned;
}

} // namespace

std::vector<ScannedArgument> scan_arguments(std::span<const std::string_view> args,
                                            std::span<const OptionName> options)
{
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    declare(parser, options);
    QStringList line{QStringLiteral("zwackpliff")};
    for (std::string_view arg : args)
        line.append(to_qstring(arg));
    // Its errors are found again argument by argument, in the order typed,
    // so the first one typed is the one told.
    static_cast<void>(parser.parse(line));
    return in_typed_order(parser, args, options);
}

} // namespace ui
