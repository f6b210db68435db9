#pragma once
// A 64-bit digest of plain values, in the order they are added (FNV-1a over
// their bytes). Two games whose digests agree after every event of a match
// showed the same match; a float counts by its bits, so -0 and 0 differ.

#include <bit>
#include <cstdint>
#include <string_view>

namespace game {

class Digest {
public:
    constexpr Digest& add_byte(std::uint8_t byte)
    {
        m_value = (m_value ^ byte) * prime;
        return *this;
    }
    // Little end first, whatever the machine, so a digest means the same everywhere.
    constexpr Digest& add(std::uint64_t bits, int bytes = 8)
    {
        for (int n = 0; n < bytes; ++n)
            add_byte(static_cast<std::uint8_t>(bits >> (8 * n)));
        return *this;
    }
    constexpr Digest& add(float value) { return add(std::bit_cast<std::uint32_t>(value), 4); }
    constexpr Digest& add(double value) { return add(std::bit_cast<std::uint64_t>(value)); }
    constexpr Digest& add(int value) { return add(static_cast<std::uint32_t>(value), 4); }
    // Its length first, so ("ab", "c") and ("a", "bc") differ.
    constexpr Digest& add(std::string_view text)
    {
        // As 64 bits wherever size_t is narrower, so the digest is the same.
        add(static_cast<std::uint64_t>(text.size()));
        for (char c : text)
            add_byte(static_cast<std::uint8_t>(c));
        return *this;
    }

    [[nodiscard]] constexpr std::uint64_t value() const { return m_value; }

private:
    static constexpr std::uint64_t offset_basis = 0xcbf29ce484222325;
    static constexpr std::uint64_t prime = 0x100000001b3;
    std::uint64_t m_value = offset_basis;
};

} // namespace game
