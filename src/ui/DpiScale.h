#pragma once

namespace torvik {

// The program's windows are designed in pixels at 96 dots per inch. A screen
// set to more (125 %, 150 % ...) draws the text larger, and every designed
// size and position is scaled with it, so that the text keeps its room.
class DpiScale {
public:
    static constexpr int kDesignedDpi = 96;

    // dpi: the screen's dots per inch; anything below 1 counts as designed.
    explicit constexpr DpiScale(int dpi = kDesignedDpi) : dpi_(dpi > 0 ? dpi : kDesignedDpi) {}

    constexpr int Dpi() const { return dpi_; }
    // A designed length (a size, a position, an offset from an edge) in
    // pixels of this screen, rounded to the nearest pixel.
    constexpr int operator()(int designed) const { return Rounded(designed, dpi_, kDesignedDpi); }
    // A length in pixels of this screen in designed pixels; undoes operator()
    // exactly on screens of at least 96 dots per inch.
    constexpr int Designed(int pixels) const { return Rounded(pixels, kDesignedDpi, dpi_); }

private:
    // value * numerator / denominator, halves away from zero.
    static constexpr int Rounded(int value, int numerator, int denominator) {
        const long long product = static_cast<long long>(value) * numerator;
        const long long half = denominator / 2;
        return static_cast<int>(product >= 0 ? (product + half) / denominator
                                             : -((-product + half) / denominator));
    }

    int dpi_;
};

} // namespace torvik
