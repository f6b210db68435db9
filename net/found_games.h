#pragma once
// The games a browse has found, as the Connect dialog lists them: one line
// a game's name, whatever the interfaces and protocols the daemon saw it
// on, with an IPv4 address where it has one. Plain bookkeeping, no bus.

#include <QString>

#include <map>
#include <optional>
#include <tuple>

namespace net {

// One sighting of a service, as the daemon names it.
struct ServiceItem {
    int interface = -1;
    int protocol = -1;
    QString name;
    QString domain;
    friend bool operator<(const ServiceItem& a, const ServiceItem& b)
    {
        return std::tie(a.interface, a.protocol, a.name, a.domain) < std::tie(b.interface, b.protocol, b.name, b.domain);
    }
};

// What the list shows for a name now: its address, or nothing (gone).
struct ListChange {
    QString name;
    std::optional<QString> address;
    friend bool operator==(const ListChange&, const ListChange&) = default;
};

class FoundGames {
public:
    // A bound on what a network full of strangers can make us keep.
    static constexpr std::size_t max_items = 64;

    // False when it is known already or there is no room: nothing to resolve.
    bool appeared(const ServiceItem& item);
    bool tracks(const ServiceItem& item) const;
    // Its address, as "host" or "host:port". A change when the line for
    // its name shows something else now.
    std::optional<ListChange> resolved(const ServiceItem& item, const QString& address, bool ipv4);
    std::optional<ListChange> removed(const ServiceItem& item);
    void clear();

private:
    struct Sighting {
        std::optional<QString> address;
        bool ipv4 = false;
    };
    std::optional<QString> shown_for(const QString& name) const;
    std::optional<ListChange> change_for(const QString& name, const std::optional<QString>& before) const;

    std::map<ServiceItem, Sighting> m_items;
};

} // namespace net
