#pragma once

#include "transfer/table_rows.h"

#include <QString>
#include <array>
#include <cstdint>
#include <string>

// A row's fingerprint: 128 bits of BLAKE2b over its values in a fixed encoding
// (NULL, integer, REAL at single precision, text as its UTF-8 bytes), each value
// marked with its kind and length so that no two rows share an encoding.
using RowHash = std::array<std::uint64_t, 2>;

class RowHasher {
public:
    RowHash hash(const Row& row);

private:
    std::string encoding_;
};

// The checksum of a table: the number of rows and the sum of their fingerprints,
// so that it does not depend on the order in which a backend returns the rows.
class TableChecksum {
public:
    void add(const Row& row);
    qint64 rows() const { return rows_; }
    QString text() const;
    bool operator==(const TableChecksum& other) const {
        return rows_ == other.rows_ && low_ == other.low_ && high_ == other.high_;
    }

private:
    qint64 rows_ = 0;
    std::uint64_t low_ = 0;
    std::uint64_t high_ = 0;
    RowHasher hasher_;
};
