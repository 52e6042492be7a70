#pragma once

#include <array>
#include <cstddef>
#include <utility>

// The types of a table of rows, built once: the type of id n from row n, for every row.
template <typename Type, typename Id, size_t Count, typename Rows>
std::array<Type, Count> TypesOfRows(const Rows& rows) {
    return [&rows]<size_t... I>(std::index_sequence<I...>) {
        return std::array<Type, Count>{Type(static_cast<Id>(I), rows[I])...};
    }
    (std::make_index_sequence<Count>());
}
