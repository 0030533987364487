// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Keeping the macro and corrected-word lists in ascending order of their keys.
#include <cstddef>
#include <utility>
#include <vector>

namespace voxline {

// Moves entry n (counted from 1) to its place among entries 1..n, by the text that keyOf gives
// (byte-wise comparison; a prefix sorts first). Entries with equal keys keep their order.
template <class Entry, class KeyOf>
void insertSorted(std::vector<Entry>& list, std::size_t n, KeyOf keyOf) {
    if (n < 2 || n > list.size()) return;
    Entry kept = std::move(list[n - 1]);
    std::size_t j = n - 1;  // entries 1..j are the ones before the kept entry
    while (j > 0 && keyOf(list[j - 1]) > keyOf(kept)) {
        list[j] = std::move(list[j - 1]);
        --j;
    }
    list[j] = std::move(kept);
}

// insertSorted for n from 2 to the count: sorts the whole list again, which also puts back in
// place an entry that a deletion moved.
template <class Entry, class KeyOf>
void sortByInsertion(std::vector<Entry>& list, KeyOf keyOf) {
    for (std::size_t n = 2; n <= list.size(); ++n) insertSorted(list, n, keyOf);
}

// Removes entry i (counted from 0): the last entry takes its place, and the list stays out of
// order until the next sort.
template <class Entry>
void removeByMovingLast(std::vector<Entry>& list, std::size_t i) {
    if (i >= list.size()) return;
    if (i + 1 != list.size()) list[i] = std::move(list.back());
    list.pop_back();
}

}  // namespace voxline
