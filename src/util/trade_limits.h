#pragma once

// The ranges of the numbers a member sets on an offer or a surplus posting. The
// marketplace keeps them in single-precision (REAL) columns, whose seven significant
// digits hold a price below 100,000 pounds to the piastre and whole quantities far
// beyond a million exactly; larger values are typing errors, never real offers.
inline constexpr double kLargestPrice = 100000;
inline constexpr double kLargestQuantity = 1000000;
// A discount is a percentage of the price, from 0 up to but not including 100.
inline constexpr double kDiscountLimit = 100;

inline bool IsDiscountInRange(double discount) {
    return discount >= 0 && discount < kDiscountLimit;
}
inline bool IsPriceInRange(double price) {
    return price > 0 && price <= kLargestPrice;
}
inline bool IsQuantityInRange(double quantity) {
    return quantity > 0 && quantity <= kLargestQuantity;
}
