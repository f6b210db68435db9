/*
 * Merges sightings of services into one line per name and reports only changes to that line. An
 * item enters through appeared without an address, gets one in resolved and leaves in removed.
 */
#include "net/found_games.h"

namespace net {

bool FoundGames::appeared(const ServiceItem& item)
{
    if (m_items.size() >= max_items || m_items.count(item) != 0)
        return false;
    m_items.emplace(item, Sighting{});
    return true;
}

bool FoundGames::tracks(const ServiceItem& item) const
{
    return m_items.count(item) != 0;
}

std::optional<ListChange> FoundGames::resolved(const ServiceItem& item, const QString& address, bool ipv4)
{
    const auto place = m_items.find(item);
    if (place == m_items.end())
        return std::nullopt;
    // Must be read before the sighting is overwritten, or change_for would find no difference.
    const std::optional<QString> before = shown_for(item.name);
    place->second = Sighting{address, ipv4};
    return change_for(item.name, before);
}

std::optional<ListChange> FoundGames::removed(const ServiceItem& item)
{
    // Removing an item whose address was not the one shown leaves the line alone and reports
    // nothing.
    const std::optional<QString> before = shown_for(item.name);
    if (m_items.erase(item) == 0)
        return std::nullopt;
    return change_for(item.name, before);
}

void FoundGames::clear()
{
    m_items.clear();
}

std::optional<QString> FoundGames::shown_for(const QString& name) const
{
    std::optional<QString> shown;
    // The first IPv4 address wins at once; failing that, the first address in the map's order, by
    // interface and then protocol, is shown.
    for (const auto& [item, sighting] : m_items) {
        if (item.name != name || !sighting.address)
            continue;
        if (sighting.ipv4)
            return sighting.address;
        if (!shown)
            shown = sighting.address;
    }
    return shown;
}

std::optional<ListChange> FoundGames::change_for(const QString& name, const std::optional<QString>& before) const
{
    const std::optional<QString> now = shown_for(name);
    if (now == before)
        return std::nullopt;
    return ListChange{name, now};
}

} // namespace net
