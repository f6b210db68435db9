// The address a player types into the Connect dialog or on the command
// line, read into host and port by one reader, and written back for the
// screen.

#include "net/address_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <variant>

namespace {

// One row of the tables below; an empty expected value means the text must be refused.
struct Reading {
    const char* text;
    std::optional<net::GameAddress> expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Reading.
// Without it a failing row would be shown as raw bytes.
void PrintTo(const Reading& reading, std::ostream* out)
{
    *out << '"' << reading.text << '"';
}

net::GameAddress at(const char* host, std::uint16_t port = 2211)
{
    return {host, port};
}

class ReadsAnAddress : public testing::TestWithParam<Reading> {};

TEST_P(ReadsAnAddress, AsTyped)
{
    const Reading& reading = GetParam();
    EXPECT_EQ(net::parse_game_address(reading.text), reading.expected) << '"' << reading.text << '"';
}

// An unbracketed text with several colons is all host, so ::1 gets the default port and an IPv6
// address needs brackets to carry its own. Brackets are dropped from the host, a zone after % is
// kept, outer blanks are trimmed and leading zeros in a port are accepted: 02300 reads as 2300.
INSTANTIATE_TEST_SUITE_P(Forms, ReadsAnAddress, testing::Values(
    Reading{"127.0.0.1:2211", at("127.0.0.1")},
    Reading{"192.168.1.5", at("192.168.1.5")},
    Reading{"192.168.1.5:2300", at("192.168.1.5", 2300)},
    Reading{"game-box.example.org", at("game-box.example.org")},
    Reading{"game_box:1", at("game_box", 1)},
    Reading{"localhost:65535", at("localhost", 65535)},
    Reading{"::1", at("::1")},
    Reading{"fe80::1%eth0", at("fe80::1%eth0")},
    Reading{"::ffff:192.168.1.5", at("::ffff:192.168.1.5")},
    Reading{"[::1]", at("::1")},
    Reading{"[::1]:2300", at("::1", 2300)},
    Reading{"[fe80::1%enp3s0]:2212", at("fe80::1%enp3s0", 2212)},
    Reading{"  10.0.0.2:2212\t", at("10.0.0.2", 2212)},
    Reading{"host:02300", at("host", 2300)}));

// A colon after a host or bracket must be followed by digits worth 1 to 65535; an empty port does
// not fall back to the default. Brackets may hold only an IPv6 address, so even a valid IPv4
// address inside them is refused.
INSTANTIATE_TEST_SUITE_P(Refused, ReadsAnAddress, testing::Values(
    Reading{"", std::nullopt},
    Reading{"   ", std::nullopt},
    Reading{":2211", std::nullopt},
    Reading{"host:", std::nullopt},
    Reading{"host:0", std::nullopt},
    Reading{"host:65536", std::nullopt},
    Reading{"host:123456", std::nullopt},
    Reading{"host:-1", std::nullopt},
    Reading{"host:+22", std::nullopt},
    Reading{"host:22a", std::nullopt},
    Reading{"host name", std::nullopt},
    Reading{"user@host", std::nullopt},
    Reading{"http://host", std::nullopt},
    Reading{"[]:2211", std::nullopt},
    Reading{"[::1", std::nullopt},
    Reading{"[::1]2211", std::nullopt},
    Reading{"[::1]:", std::nullopt},
    Reading{"[192.168.1.5]:2211", std::nullopt},
    Reading{"[host]", std::nullopt},
    Reading{"::1:x", std::nullopt},
    Reading{"fe80::1%", std::nullopt},
    Reading{"fe80::1%eth 0", std::nullopt},
    Reading{"a;rm -rf", std::nullopt}));

TEST(ReadsAnAddress, TakesTheDefaultPortGiven)
{
    EXPECT_EQ(net::parse_game_address("host", 2300), at("host", 2300));
    EXPECT_EQ(net::parse_game_address("[::1]", 2300), at("::1", 2300));
}

// A DNS name has at most 253 characters in text form, so the test sits on both sides of that
// limit.
TEST(ReadsAnAddress, RefusesAHostLongerThanADnsName)
{
    EXPECT_EQ(net::parse_game_address(std::string(253, 'a')), at(std::string(253, 'a').c_str()));
    EXPECT_EQ(net::parse_game_address(std::string(254, 'a')), std::nullopt);
}

// The command line names the part at fault; the dialog only refuses.
TEST(ReadsAnAddress, SaysWhichPartIsAtFault)
{
    using Kind = net::AddressError::Kind;
    const auto fault = [](std::string_view typed) { return std::get<net::AddressError>(net::read_typed_address(typed)); };
    EXPECT_EQ(fault("host:http"), (net::AddressError{Kind::bad_port, "http"}));
    EXPECT_EQ(fault("[::1]:0"), (net::AddressError{Kind::bad_port, "0"}));
    EXPECT_EQ(fault(":"), (net::AddressError{Kind::bad_port, ""}));
    EXPECT_EQ(fault("user@host:80"), (net::AddressError{Kind::bad_host, "user@host:80"}));
    EXPECT_EQ(fault("-display"), (net::AddressError{Kind::bad_host, "-display"}));
    EXPECT_EQ(fault(" host"), (net::AddressError{Kind::bad_host, " host"}));
    // Only a port: every address of this machine, for --host.
    EXPECT_EQ(std::get<net::TypedAddress>(net::read_typed_address(":2300")), (net::TypedAddress{"", 2300}));
    EXPECT_EQ(std::get<net::TypedAddress>(net::read_typed_address("")), (net::TypedAddress{"", std::nullopt}));
}

// Brackets appear only when a port follows an IPv6 address, where the last colon would otherwise
// read as part of the host.
TEST(WritesAnAddress, PortOnlyWhenNotTheGamesOwn)
{
    EXPECT_EQ(net::game_address_text(at("192.168.1.5")), "192.168.1.5");
    EXPECT_EQ(net::game_address_text(at("192.168.1.5", 2300)), "192.168.1.5:2300");
    EXPECT_EQ(net::game_address_text(at("fe80::1%eth0")), "fe80::1%eth0");
    EXPECT_EQ(net::game_address_text(at("fe80::1%eth0", 2300)), "[fe80::1%eth0]:2300");
}

// Port 2211 is left out in writing and comes back through the parser's default, so both functions
// must agree on that number.
TEST(WritesAnAddress, ReadsBackAsItself)
{
    for (const net::GameAddress& address : {at("host", 2300), at("::1", 2300), at("10.0.0.1"), at("fe80::2%lo")})
        EXPECT_EQ(net::parse_game_address(net::game_address_text(address)), address);
}

} // namespace
