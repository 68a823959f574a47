#pragma once
// The generator of one play: the 48-bit linear congruential generator of srand48 / lrand48, held
// as a value so that a play, a tool run and a replay check each draw from their own stream.
// Random(N) then next() gives exactly what srand48(N) then lrand48() give: the state starts as the
// low 32 bits of N followed by 0x330E, each step is x = 0x5DEECE66D * x + 0xB modulo 2^48, and a
// draw is bits 47..17 of the new state (0 .. 2^31 - 1).
#include <cstdint>

namespace board {

class Random {
public:
    explicit Random(long seed = 0) { reseed(seed); }
    void reseed(long seed) {
        state_ = (static_cast<uint64_t>(static_cast<uint32_t>(seed)) << 16) | 0x330Eu;
    }
    uint32_t next() {
        state_ = (0x5DEECE66Dull * state_ + 0xBu) & kMask;
        return static_cast<uint32_t>(state_ >> 17);
    }
    // A draw below n (n > 0), as the board has always drawn: the next value modulo n.
    int below(int n) { return static_cast<int>(next() % static_cast<uint32_t>(n)); }

private:
    static constexpr uint64_t kMask = (1ull << 48) - 1;
    uint64_t state_ = 0;
};

}  // namespace board
