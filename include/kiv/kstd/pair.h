/*
 * Joins two values in a plain aggregate, where a default-made pair<int, int> holds zeros.
 */
#pragma once

namespace kstd {

template <typename A, typename B>
struct pair {
  A first = A();
  B second = B();
};

}  // namespace kstd
