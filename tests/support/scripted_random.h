#pragma once
// A random source that hands out a fixed script of draws, then a constant.

#include "game/random_source.h"

#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

namespace test {

class ScriptedRandom final : public game::RandomSource {
public:
    ScriptedRandom() = default;
    explicit ScriptedRandom(float constant) : m_after(constant) {}
    explicit ScriptedRandom(std::vector<float> script, float after = 0.5f)
        : m_script(std::move(script)), m_after(after) {}

    // Replaces what is still to come; the count of draws goes on.
    void set_script(std::vector<float> script, float after = 0.5f);

    // Recorded only: the script goes on where it stood.
    void reseed(float seed) override;
    float next() override;

    [[nodiscard]] const std::vector<float>& reseeds() const { return m_reseeds; }
    [[nodiscard]] int draws() const { return m_draws; }

    std::function<void(float seed)> on_reseed;

private:
    std::vector<float> m_script;
    std::size_t m_position = 0;
    float m_after = 0.5f;
    std::vector<float> m_reseeds;
    int m_draws = 0;
};

} // namespace test
