#pragma once
// Games on the local network, over the avahi daemon on the system bus:
// a host publishes its game as a DNS-SD service, the Connect dialog lists
// the ones it finds. Where no bus or no daemon answers, nothing is found,
// nothing waits and nothing is printed; a typed address works as always.
//
// Everything runs on the GUI thread, by asynchronous calls with short
// timeouts.

#include <QString>

namespace net {

inline constexpr char game_service_type[] = "_zwackpliff._tcp";

// "Zwack Pliff on <host name>", cut to the 63 bytes a DNS-SD name can hold.
QString game_service_name();

// The daemon's names and numbers, from its D-Bus interface.
namespace avahi {
inline constexpr char service[] = "org.freedesktop.Avahi";
inline constexpr char server_path[] = "/";
inline constexpr char server_interface[] = "org.freedesktop.Avahi.Server";
inline constexpr char entry_group_interface[] = "org.freedesktop.Avahi.EntryGroup";
inline constexpr char service_browser_interface[] = "org.freedesktop.Avahi.ServiceBrowser";
inline constexpr char collision_error[] = "org.freedesktop.Avahi.CollisionError";
inline constexpr int any_interface = -1;
inline constexpr int any_protocol = -1;
inline constexpr int ipv4 = 0;
inline constexpr int ipv6 = 1;
inline constexpr int entry_group_collision = 3;
// Milliseconds for any one call: the daemon answers at once or not at all.
inline constexpr int call_timeout_ms = 2000;
// Resolving asks the other machine, over the network.
inline constexpr int resolve_timeout_ms = 5000;
} // namespace avahi

} // namespace net
