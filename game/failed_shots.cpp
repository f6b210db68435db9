/*
 * Remembers failed shots by the exact texts typed, so "45" and "45.0" are two entries, next to a
 * hash of the land's vertices.
 */
#include "game/failed_shots.h"

#include <algorithm>

namespace game {

std::uint64_t terrain_fingerprint(const Terrain& terrain)
{
    // FNV-1a over every coordinate.
    std::uint64_t hash = 14695981039346656037ULL;
    const auto mix = [&hash](std::int16_t v) {
        // Through 16 unsigned bits first, so -1 mixes in as 0xFFFF and not as 64 set bits.
        hash ^= static_cast<std::uint16_t>(v);
        hash *= 1099511628211ULL;
    };
    for (const LandPoint& p : terrain.points) {
        mix(p.x);
        mix(p.y);
    }
    return hash;
}

void FailedShots::add(const std::string& angle, const std::string& velocity, std::uint64_t terrain)
{
    // Failures on other outlines go first, which leaves the duplicate check a short list to
    // search.
    std::erase_if(m_failed, [terrain](const Failed& f) { return f.terrain != terrain; });
    if (!contains(angle, velocity, terrain))
        m_failed.push_back({angle, velocity, terrain});
}

bool FailedShots::contains(const std::string& angle, const std::string& velocity, std::uint64_t terrain) const
{
    return std::any_of(m_failed.begin(), m_failed.end(), [&](const Failed& f) {
        return f.terrain == terrain && f.angle == angle && f.velocity == velocity;
    });
}

} // namespace game
