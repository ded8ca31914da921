/*
 * Fingerprints each row with an unkeyed 128-bit BLAKE2b over a byte encoding of its cells.
 * TableChecksum adds the fingerprints into a 128-bit sum along with a row count, so equal tables
 * give equal checksums whatever the row order.
 */
#include "transfer/table_checksum.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <sodium.h>

namespace {
// Appends the value's raw bytes in the machine's byte order.
template <typename T> void Append(std::string& out, const T& value) {
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}
} // namespace

RowHash RowHasher::hash(const Row& row) {
    encoding_.clear();
    for (const Cell& cell : row) {
        if (cell.null) {
            encoding_.push_back('0');
            continue;
        }
        // A reader sets only the field of the column's kind; the others keep their
        // empty values, so encoding every field stays the same for equal values.
        encoding_.push_back('1');
        Append(encoding_, cell.integer);
        Append(encoding_,
               std::isnan(cell.real) ? std::numeric_limits<float>::quiet_NaN() : cell.real);
        Append(encoding_, static_cast<std::uint64_t>(cell.text.size()));
        encoding_.append(cell.text);
    }
    unsigned char digest[16];
    crypto_generichash(digest, sizeof digest,
                       reinterpret_cast<const unsigned char*>(encoding_.data()), encoding_.size(),
                       nullptr, 0);
    RowHash result;
    std::memcpy(result.data(), digest, sizeof digest);
    return result;
}

void TableChecksum::add(const Row& row) {
    const RowHash hash = hasher_.hash(row);
    const std::uint64_t before = low_;
    low_ += hash[0];
    // Carry from the low word: if low_ wrapped, it is now below before, and high_ gains one. For
    // example, all ones plus 2 gives 1.
    high_ += hash[1] + (low_ < before ? 1 : 0);
    ++rows_;
}

QString TableChecksum::text() const {
    return QStringLiteral("%1%2")
        .arg(high_, 16, 16, QLatin1Char('0'))
        .arg(low_, 16, 16, QLatin1Char('0'));
}
