// Network play's options: --network, --host and the address --listen gives
// it, --connect, --code; the address forms, and the usage errors of each and
// of the ways they cannot go together.
#include "ui/command_line.h"

#include "tests/cli/print_start.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

using ui::ComputerSides;
using ui::ConnectOption;
using ui::Exit;
using ui::HostOption;
using ui::Options;
using ui::Start;

// Checks how network options become Options or a usage error, using tables of argument lists with
// the result expected for them. Expected values are built in layers: network() is the base,
// hosting() and joining() add an endpoint, and with_code() and with_computer() wrap the result.
// check() sends the rows through read(), which supplies an environment with a display so that a
// missing one cannot hide the outcome under test. The tests cover the address forms first, then
// ports, codes and combinations, and end with the help text.
Start read(const std::vector<std::string_view>& args)
{
    return ui::read_command_line(args, {"", ":0", ""});
}

using test::describe;
using test::usage;

// hosting() and joining() start from this, so their rows also require that --host or --connect
// alone turns network play on.
Options network()
{
    Options options;
    options.network = true;
    return options;
}

Options hosting(std::string address, std::uint16_t port = 2211)
{
    Options options = network();
    options.host = HostOption{std::move(address), port};
    return options;
}

// Takes the host without brackets: '[2001:db8::5]:1' is expected as host '2001:db8::5' and port 1.
Options joining(std::string host, std::uint16_t port = 2211)
{
    Options options = network();
    options.connect = ConnectOption{std::move(host), port};
    return options;
}

// Takes the options by value and returns them, so it can wrap another builder's result. The code
// stays a string, which keeps the leading zero of '012345'.
Options with_code(Options options, std::string code)
{
    options.code = std::move(code);
    return options;
}

Options with_computer(Options options, ComputerSides sides)
{
    options.computer = sides;
    return options;
}

// The arguments are views, so a row may refer to literals or to the name constants below, but not
// to a string that dies before check() has run.
struct Case {
    std::vector<std::string_view> args;
    Start expected;
};

// The longest name DNS takes, and one more.
const std::string longest_name = std::string(249, 'a') + ".org";
// This must stay below longest_name, since constants in one file are initialised in the order they
// are defined. The lengths are 249 + 4 = 253 characters, which is accepted, and 254, which is
// refused.
const std::string too_long_name = "a" + longest_name;

// EXPECT_EQ lets the loop go on after a mismatch, so one run reports all the failing rows, with
// the trace telling them apart.
void check(const std::vector<Case>& cases)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(describe(c.args));
        EXPECT_EQ(read(c.args), c.expected);
    }
}

TEST(NetworkOptions, HostListensWhereListenSays)
{
    check({
        {{"--network"}, network()},
        {{"--host"}, hosting("")},
        {{"--host", "--listen=10.0.0.7"}, hosting("10.0.0.7")},
        {{"--host", "--listen", "10.0.0.7"}, hosting("10.0.0.7")},
        {{"--listen", "10.0.0.7", "--host"}, hosting("10.0.0.7")},
        {{"--host", "--listen", ":4000"}, hosting("", 4000)},
        {{"--host", "--listen=:4000"}, hosting("", 4000)},
        {{"--host", "--listen", "192.168.1.2:65535"}, hosting("192.168.1.2", 65535)},
        {{"--host", "--listen", "[::1]:2300"}, hosting("::1", 2300)},
        {{"--host", "--listen", "[fe80::1%eth0]"}, hosting("fe80::1%eth0")},
        {{"--host", "--listen", "::1"}, hosting("::1")},
        {{"--host", "--listen", "::"}, hosting("::")},
        {{"--host", "--listen", "fe80::1%eth0"}, hosting("fe80::1%eth0")},
        {{"--host", "--listen", "game-box.local"}, hosting("game-box.local")},
        // No address is all of this machine's.
        {{"--host", "--listen="}, hosting("")},
        {{"--host", "--listen", ""}, hosting("")},
        // --host takes no value: what follows it is read on its own.
        {{"--host", "--computer", "green"}, with_computer(hosting(""), ComputerSides::green)},
        {{"--host", "-platform", "offscreen"}, hosting("")},
        {{"--host", "--"}, hosting("")},
        {{"--host", "--", "x"}, usage("unexpected argument 'x'")},
        // The argument right after --host is where it listens, as it long was.
        {{"--host", "10.0.0.7"}, hosting("10.0.0.7")},
        {{"--host", ":4000"}, hosting("", 4000)},
        {{"--host", "[::1]:2300", "--computer", "green"}, with_computer(hosting("::1", 2300), ComputerSides::green)},
        {{"--host", "10.0.0.7", "x"}, usage("unexpected argument 'x'")},
        {{"--host", "a", "--listen", "b:9"}, hosting("b", 9)},
        {{"--host", ":0"}, usage("bad port '0' in '--host' (1 to 65535)")},
        {{"--host=10.0.0.7"}, usage("option '--host' takes no value (give the address after it, or with '--listen')")},
        {{"--host="}, usage("option '--host' takes no value (give the address after it, or with '--listen')")},
        // --listen's value is the next argument, whatever it is.
        {{"--host", "--listen", "--code", "123456"},
         usage("bad value '--code' for '--listen' ([ADDRESS][:PORT])")},
        {{"--host", "--listen"}, usage("option '--listen' needs a value")},
        {{"--listen", "a"}, usage("option '--listen' needs '--host'")},
        {{"--listen", "a", "--connect", "h"}, usage("option '--listen' needs '--host'")},
        // The value of another option is only a value.
        {{"-qwindowtitle", "--host", "x"}, usage("unexpected argument 'x'")},
        {{"-qwindowtitle", "--host"}, Options{}},
        {{"-qwindowtitle", "--listen", "--host"}, hosting("")},
        {{"--computer=green", "--host", "--listen=a", "--record", ""}, usage("option '--record' needs a file name")},
        // The last one counts.
        {{"--host", "--listen", "a", "--listen", "b:9"}, hosting("b", 9)},
        {{"--host", "--listen", "a", "--host"}, hosting("a")},
        // Spelt as the game's options are.
        {{"-host"}, usage("unknown option '-host'")},
        {{"-host=a"}, usage("unknown option '-host=a'")},
        {{"-host", "a"}, usage("unknown option '-host'")},
        {{"-listen", "a"}, usage("unknown option '-listen'")},
        {{"--network=1"}, usage("option '--network' takes no value")},
    });
}

// The value is required here, so the next argument is taken even if it looks like an option. A
// port alone, ':2211', is enough for --host but not for --connect, which has to know whom to call.
TEST(NetworkOptions, ConnectNeedsAHost)
{
    check({
        {{"--connect", "127.0.0.1"}, joining("127.0.0.1")},
        {{"--connect=127.0.0.1:2212"}, joining("127.0.0.1", 2212)},
        {{"--connect", "[2001:db8::5]:1"}, joining("2001:db8::5", 1)},
        {{"--connect", "::1"}, joining("::1")},
        {{"--connect", "fe80::1%eth0"}, joining("fe80::1%eth0")},
        {{"--connect", "box.example.org:80"}, joining("box.example.org", 80)},
        {{"--connect", "a", "--connect", "b"}, joining("b")},
        {{"--connect", longest_name}, joining(longest_name)},
        {{"--connect", too_long_name}, usage("bad value '" + too_long_name + "' for '--connect' (HOST[:PORT])")},
        {{"--connect"}, usage("option '--connect' needs a value")},
        {{"--connect", ""}, usage("option '--connect' needs a host name or address")},
        {{"--connect="}, usage("option '--connect' needs a host name or address")},
        {{"--connect", ":2211"}, usage("option '--connect' needs a host name or address")},
        // As with --computer, the next argument is the value, whatever it
        // is; no host name starts with '-'.
        {{"--connect", "--code", "123456"}, usage("bad value '--code' for '--connect' (HOST[:PORT])")},
        {{"--connect", "-display"}, usage("bad value '-display' for '--connect' (HOST[:PORT])")},
    });
}

TEST(NetworkOptions, RefusesABadAddressOrPort)
{
    check({
        {{"--host", "--listen", ":0"}, usage("bad port '0' in '--listen' (1 to 65535)")},
        {{"--host", "--listen", "a:65536"}, usage("bad port '65536' in '--listen' (1 to 65535)")},
        {{"--host", "--listen", "a:"}, usage("bad port '' in '--listen' (1 to 65535)")},
        {{"--host", "--listen", ":"}, usage("bad port '' in '--listen' (1 to 65535)")},
        {{"--host", "--listen", "a:http"}, usage("bad port 'http' in '--listen' (1 to 65535)")},
        {{"--host", "--listen", "a:+80"}, usage("bad port '+80' in '--listen' (1 to 65535)")},
        {{"--host", "--listen", "a:-80"}, usage("bad port '-80' in '--listen' (1 to 65535)")},
        {{"--host", "--listen", "a: 80"}, usage("bad port ' 80' in '--listen' (1 to 65535)")},
        {{"--host", "--listen", "a:99999999999999999999"},
         usage("bad port '99999999999999999999' in '--listen' (1 to 65535)")},
        {{"--connect", "[::1]:0"}, usage("bad port '0' in '--connect' (1 to 65535)")},
        {{"--connect", "b:2211x"}, usage("bad port '2211x' in '--connect' (1 to 65535)")},
        // Brackets hold an IPv6 address and are closed; a blank or a
        // control is in no host name.
        {{"--host", "--listen", "[::1"}, usage("bad value '[::1' for '--listen' ([ADDRESS][:PORT])")},
        {{"--host", "--listen", "[::1]2211"}, usage("bad value '[::1]2211' for '--listen' ([ADDRESS][:PORT])")},
        {{"--host", "--listen", "[]:2211"}, usage("bad value '[]:2211' for '--listen' ([ADDRESS][:PORT])")},
        {{"--host", "--listen", "[10.0.0.1]:80"}, usage("bad value '[10.0.0.1]:80' for '--listen' ([ADDRESS][:PORT])")},
        {{"--host", "--listen", "::1]"}, usage("bad value '::1]' for '--listen' ([ADDRESS][:PORT])")},
        {{"--connect", "[[::1]]"}, usage("bad value '[[::1]]' for '--connect' (HOST[:PORT])")},
        {{"--connect", "a b"}, usage("bad value 'a b' for '--connect' (HOST[:PORT])")},
        {{"--connect", "a\nb:80"}, usage("bad value 'a\\x0ab:80' for '--connect' (HOST[:PORT])")},
    });
}

// The code may stand before the option it belongs to, as in '--code 123456 --connect h', so
// whether it has a partner can be judged only once the line has been read. The row with another
// script's digit has six characters but seven bytes.
TEST(NetworkOptions, TakesOnlyASixDigitCode)
{
    check({
        {{"--host", "--code", "012345"}, with_code(hosting(""), "012345")},
        {{"--connect=h", "--code=999999"}, with_code(joining("h"), "999999")},
        {{"--network", "--code", "000000"}, with_code(network(), "000000")},
        {{"--code", "123456", "--connect", "h"}, with_code(joining("h"), "123456")},
        {{"--host", "--code", "12345"}, usage("bad value '12345' for '--code' (six digits)")},
        {{"--host", "--code", "1234567"}, usage("bad value '1234567' for '--code' (six digits)")},
        {{"--host", "--code", "12345a"}, usage("bad value '12345a' for '--code' (six digits)")},
        {{"--host", "--code", " 12345"}, usage("bad value ' 12345' for '--code' (six digits)")},
        {{"--host", "--code="}, usage("bad value '' for '--code' (six digits)")},
        // Digits of another script are not ASCII digits.
        {{"--host", "--code", "12345\xd9\xa3"}, usage("bad value '12345\xd9\xa3' for '--code' (six digits)")},
        {{"--host", "--code"}, usage("option '--code' needs a value")},
        {{"--code", "123456"}, usage("option '--code' needs '--host', '--connect' or '--network'")},
    });
}

TEST(NetworkOptions, RefusesWhatCannotGoTogether)
{
    check({
        {{"--host", "--connect", "h"}, usage("options '--host' and '--connect' cannot be used together")},
        {{"--connect", "h", "--network", "--host", "--listen=a"},
         usage("options '--host' and '--connect' cannot be used together")},
        {{"--replay", "m.jsonl", "--host"}, usage("options '--replay' and '--host' cannot be used together")},
        {{"--connect", "h", "--replay", "m.jsonl", "--verify"},
         usage("options '--replay' and '--connect' cannot be used together")},
        {{"--replay", "m.jsonl", "--network"},
         usage("options '--replay' and '--network' cannot be used together")},
        // Over the link each machine plays its own side: the host green,
        // the joiner red.
        {{"--computer", "green", "--host"}, with_computer(hosting(""), ComputerSides::green)},
        {{"--computer", "RED", "--connect", "h"}, with_computer(joining("h"), ComputerSides::red)},
        {{"--computer", "Red", "--host"},
         usage("option '--computer red' names the other machine's side: with '--host' this game plays green")},
        {{"--host", "--computer", "both"},
         usage("option '--computer both' names the other machine's side: with '--host' this game plays green")},
        {{"--connect", "h", "--computer", "green"},
         usage("option '--computer green' names the other machine's side: with '--connect' this game plays red")},
        {{"--connect", "h", "--computer", "both"},
         usage("option '--computer both' names the other machine's side: with '--connect' this game plays red")},
        // Which side is this machine's is only chosen in the window.
        {{"--network", "--computer", "red"},
         usage("option '--computer' with '--network' needs '--host' or '--connect', which decide this machine's "
               "side")},
    });
}

TEST(NetworkOptions, HelpTellsHowToPlayOverTheNetwork)
{
    const Exit help = std::get<Exit>(read({"--help"}));
    for (const char* part : {"--network", "--host", "--listen [ADDRESS][:PORT]", "--connect HOST[:PORT]",
                             "--code NNNNNN", "six-digit pairing code", "2211", "[ADDRESS]:PORT",
                             "The code never\ncrosses the network", "everything after pairing is encrypted"})
        EXPECT_NE(help.text.find(part), std::string::npos) << part;
}

} // namespace
