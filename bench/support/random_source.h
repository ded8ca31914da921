#pragma once

#include <cmath>
#include <cstdint>

// A small deterministic generator (SplitMix64): the same seed gives the same
// marketplace on every machine and standard library, which std distributions
// do not promise.
class RandomSource {
public:
    explicit RandomSource(std::uint64_t seed) : state_(seed) {}

    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // Uniform in [0, 1).
    double unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }
    // Uniform in [0, n); n > 0.
    std::uint64_t below(std::uint64_t n) {
        return static_cast<std::uint64_t>((static_cast<unsigned __int128>(next()) * n) >> 64);
    }
    int between(int low, int high) { return low + static_cast<int>(below(high - low + 1)); }
    bool chance(double p) { return unit() < p; }
    // In [0, n), low indexes more likely: the larger the skew, the steeper.
    std::uint64_t skewed(std::uint64_t n, double skew) {
        return static_cast<std::uint64_t>(std::pow(unit(), skew) * static_cast<double>(n));
    }
    template <typename T, std::size_t N> const T& pick(const T (&items)[N]) {
        return items[below(N)];
    }

private:
    std::uint64_t state_;
};
