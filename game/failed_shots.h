#pragma once
// The entries a player has seen fail in this round, each with the terrain it
// failed on. On the same terrain the same entry flies the same arc and fails
// again; once craters change the terrain it may not.

#include "game/terrain.h"

#include <cstdint>
#include <string>
#include <vector>

namespace game {

// A fingerprint of the terrain's outline: two outlines with the same one
// are taken to be the same.
[[nodiscard]] std::uint64_t terrain_fingerprint(const Terrain& terrain);

class FailedShots {
public:
    void clear() { m_failed.clear(); }
    // The entry failed on the terrain with this fingerprint. The terrain
    // never returns to an outline it had (craters only deepen), so only the
    // failures on the latest terrain are kept: the memory stays small in a
    // round that never ends.
    void add(const std::string& angle, const std::string& velocity, std::uint64_t terrain);
    [[nodiscard]] bool contains(const std::string& angle, const std::string& velocity, std::uint64_t terrain) const;
    [[nodiscard]] std::size_t size() const { return m_failed.size(); }

private:
    struct Failed {
        std::string angle;
        std::string velocity;
        std::uint64_t terrain = 0;
    };
    std::vector<Failed> m_failed;
};

} // namespace game
