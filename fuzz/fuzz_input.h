#pragma once
// How the fuzz targets read their input: bytes front to back, numbers and
// draws made from them, and a round's 35 draws as a random source.

#include "game/random_source.h"
#include "game/round.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

// Bytes past the end read as 0, texts as empty.
class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

    [[nodiscard]] bool empty() const { return m_at >= m_size; }

    std::uint8_t byte() { return m_at < m_size ? m_data[m_at++] : 0; }

    // Little-endian.
    std::int16_t int16()
    {
        std::uint16_t v = byte();
        v = static_cast<std::uint16_t>(v | byte() << 8);
        return static_cast<std::int16_t>(v);
    }

    std::int32_t int32()
    {
        std::uint32_t v = 0;
        for (int shift = 0; shift < 32; shift += 8)
            v |= static_cast<std::uint32_t>(byte()) << shift;
        return static_cast<std::int32_t>(v);
    }

    // A draw of the random source: 24 bits k, little-endian, for k / 2^24,
    // so every value it can give in [0, 1) is reachable and 1 is not.
    float draw()
    {
        std::uint32_t k = byte();
        k |= static_cast<std::uint32_t>(byte()) << 8;
        k |= static_cast<std::uint32_t>(byte()) << 16;
        return static_cast<float>(k) / static_cast<float>(1u << 24);
    }

    // Up to a 0 byte or the end.
    std::string text()
    {
        std::string t;
        while (m_at < m_size) {
            const char c = static_cast<char>(m_data[m_at++]);
            if (c == '\0')
                break;
            t += c;
        }
        return t;
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
};

// A round's draws over and over; reseeding changes nothing, so every round
// of a run stands on the same battlefield. It notes the last draw of a
// round, from which the round's starting player is picked.
class DrawnRandom final : public game::RandomSource {
public:
    explicit DrawnRandom(Input& in)
    {
        for (float& d : m_draws)
            d = in.draw();
    }

    void reseed(float) override { m_since_reseed = 0; }

    float next() override
    {
        const float d = m_draws[m_next++ % m_draws.size()];
        if (++m_since_reseed == game::round_draw_count)
            m_starting_draw = d;
        return d;
    }

    // The side the latest round began with, as its starting draw says.
    [[nodiscard]] game::Side starting_side() const { return game::starting_side(m_starting_draw); }

private:
    game::RoundDraws m_draws{};
    std::size_t m_next = 0;
    int m_since_reseed = 0;
    float m_starting_draw = 0;
};

} // namespace fuzz
