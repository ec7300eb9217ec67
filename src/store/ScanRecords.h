/*
 * Turns query results into records: recordsFrom calls T::fromRow on each row in order, and
 * groupsFrom does the same for each group, keeping the group order.
 */
#pragma once
#include "store/Database.h"

#include <vector>

namespace morvane {

// Rows to records of a store's record type.
template <class T> std::vector<T> recordsFrom(const std::vector<Row>& rows) {
    std::vector<T> out;
    // Reserving once means the vector never regrows.
    out.reserve(rows.size());
    for (const auto& row : rows)
        out.push_back(T::fromRow(row));
    return out;
}

template <class T> std::vector<std::vector<T>> groupsFrom(const std::vector<std::vector<Row>>& groups) {
    std::vector<std::vector<T>> out;
    out.reserve(groups.size());
    for (const auto& g : groups)
        out.push_back(recordsFrom<T>(g));
    return out;
}

} // namespace morvane
