#pragma once

#include <optional>

// What a store's read or write came to. Empty means a statement failed: the gateway's
// error sink has told the user once already, so a caller only branches on it and never
// reports it again. A write that succeeded holds Done.
struct Done {};
template <typename T = Done> using StoreResult = std::optional<T>;

// The result of a write the gateway ran and reported on.
inline StoreResult<> Succeeded(bool executed) {
    return executed ? StoreResult<>(Done{}) : std::nullopt;
}
