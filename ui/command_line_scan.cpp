#include "ui/command_line_scan.h"

#include <QCommandLineParser>
#include <QStringList>

#include <algorithm>

namespace ui {
namespace {

// What names an option in the messages: "--name" of "--name=value", as a
// long option is written; an argument with one dash whole, as Qt sees it.
std::string_view option_as_typed(std::string_view arg)
{
    return arg.starts_with("--") ? arg.substr(0, arg.find('=')) : arg;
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
            names.append(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
        QCommandLineOption declared(names);
        // Qt knows no optional values: it is told of a flag, and the value
        // is taken here.
        if (option.takes_value && !option.value_optional)
            declared.setValueName(QStringLiteral("value"));
        if (option.qt)
            declared.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(declared);
    }
}

bool value_optional(std::span<const OptionName> options, const std::string& name)
{
    return std::ranges::any_of(options, [&](const OptionName& option) {
        return option.value_optional && std::ranges::find(option.names, name) != option.names.end();
    });
}

QString as_qt(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

// Qt's parser tells what each argument is only for the whole line at once,
// not where; so it reads the line one argument longer each time, and what
// the last one added changed is what that argument was. A line is a few
// arguments, so reading it again and again costs nothing.
std::vector<ScannedArgument> scan_arguments(std::span<const std::string_view> args,
                                            std::span<const OptionName> options)
{
    using Kind = ScannedArgument::Kind;
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    declare(parser, options);

    std::vector<ScannedArgument> scanned;
    QStringList line{QStringLiteral("zwackpliff")};
    qsizetype options_found = 0;
    qsizetype arguments_found = 0;
    // The option whose value the next argument is, when there is one.
    constexpr std::size_t none = static_cast<std::size_t>(-1);
    std::size_t waiting_for_value = none;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        line.append(as_qt(arg));
        bool accepted = parser.parse(line);
        QStringList found = parser.optionNames();
        const std::string last_name = found.isEmpty() ? std::string() : found.last().toStdString();
        // An optional value after '=': Qt is shown the option alone.
        const bool joined_optional = !accepted && parser.unknownOptionNames().isEmpty() &&
                                     after_equals(arg) && value_optional(options, last_name);
        if (joined_optional) {
            line.last() = as_qt(arg.substr(0, arg.find('=')));
            accepted = parser.parse(line);
            found = parser.optionNames();
        }

        if (!accepted) {
            if (!parser.unknownOptionNames().isEmpty()) {
                scanned.push_back({Kind::unknown_option, {}, option_as_typed(arg), {}, false});
                return scanned;
            }
            if (after_equals(arg)) {
                scanned.push_back({Kind::unexpected_value, last_name, option_as_typed(arg), {}, false});
                return scanned;
            }
            // An option whose value is the next argument, whatever it is.
            waiting_for_value = i;
        } else if (waiting_for_value != none) {
            scanned.push_back({Kind::option, last_name, args[waiting_for_value], arg, false});
            waiting_for_value = none;
        } else if (found.size() > options_found && value_optional(options, last_name) &&
                   !joined_optional && i + 1 < args.size() && !args[i + 1].starts_with('-')) {
            // The next argument is its value, and never Qt's to see.
            scanned.push_back({Kind::option, last_name, option_as_typed(arg), args[i + 1], false});
            ++i;
        } else if (found.size() > options_found) {
            scanned.push_back({Kind::option, last_name, option_as_typed(arg), after_equals(arg),
                               after_equals(arg).has_value()});
        } else if (parser.positionalArguments().size() > arguments_found) {
            scanned.push_back({Kind::argument, {}, arg, {}, false});
        } // else "--", which ends the options
        options_found = found.size();
        arguments_found = parser.positionalArguments().size();
    }
    if (waiting_for_value != none) {
        const QStringList found = parser.optionNames();
        scanned.push_back({Kind::missing_value, found.last().toStdString(), args[waiting_for_value], {}, false});
    }
    return scanned;
}

} // namespace ui
