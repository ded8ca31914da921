#pragma once

// Screen sizes and grid widths of the windows are written in twips, 15 to a pixel.
inline constexpr int kTwipsPerPixel = 15;

constexpr int TwipsToPixels(int twips) {
    return twips / kTwipsPerPixel;
}
