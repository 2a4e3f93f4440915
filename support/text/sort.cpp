#include <utility>
#include <vector>

#include "support/text.h"

// One index sort behind all four: a quicksort over positions of the index
// array, median of three, with an explicit stack of ranges where the smaller
// part is always done first. The order of equal keys follows from exactly
// these steps, so they must not be "improved".
namespace {

// greater(a, b): key of the record named by index position a (1-based) is
// greater than that of position b.
template <typename Greater>
void indexSort(std::span<std::int16_t> index, int count, Greater greater) {
  auto entry = [&](int pos) -> std::int16_t& { return index[static_cast<std::size_t>(pos - 1)]; };
  auto swap = [&](int a, int b) { std::swap(entry(a), entry(b)); };

  std::vector<std::pair<int, int>> stack;
  stack.emplace_back(1, count);
  while (!stack.empty()) {
    auto [lo, hi] = stack.back();
    if (hi <= lo) {
      stack.pop_back();
      continue;
    }
    const int mid = (lo + hi) / 2;
    if (greater(mid, hi)) swap(mid, hi);
    if (greater(lo, hi)) swap(lo, hi);
    if (greater(lo, mid)) swap(lo, mid);
    int pivot = mid;
    int i = lo;
    int j = hi;
    for (;;) {
      // The bounds never bind for a consistent ordering; they only make
      // sure a scan cannot leave the range.
      while (i < hi && greater(pivot, i)) ++i;
      while (j > lo && greater(j, pivot)) --j;
      if (j < i) break;
      swap(i, j);
      if (pivot == i) {
        pivot = j;
      } else if (pivot == j) {
        pivot = i;
      }
      ++i;
      --j;
      if (j < i) break;
    }
    const int leftSize = j - lo > 0 ? j - lo : 0;
    const int rightSize = hi - i > 0 ? hi - i : 0;
    if (leftSize > rightSize) {
      stack.back() = {lo, j};
      stack.emplace_back(i, hi);
    } else {
      stack.back() = {i, hi};
      stack.emplace_back(lo, j);
    }
  }
}

// The entries to sort: count of them, at most as many as index holds, each
// naming a record 1..records. Anything else leaves the index as it is: a
// sort has no error result, and reading past the keys is never an option.
bool usable(std::span<const std::int16_t> index, int count, std::size_t records) {
  if (count < 1 || static_cast<std::size_t>(count) > index.size()) return false;
  for (int p = 0; p < count; ++p) {
    const int n = index[static_cast<std::size_t>(p)];
    if (n < 1 || static_cast<std::size_t>(n) > records) return false;
  }
  return true;
}

// Bytes compare as signed 8-bit numbers: 80h-FFh sort before 00h-7Fh.
int signedByte(char c) { return static_cast<std::int8_t>(static_cast<std::uint8_t>(c)); }

}  // namespace

void SORTINT(std::span<const std::int16_t> keys, std::span<std::int16_t> index, std::int16_t count) {
  if (!usable(index, count, keys.size())) return;
  auto key = [&](int pos) { return keys[static_cast<std::size_t>(index[static_cast<std::size_t>(pos - 1)] - 1)]; };
  indexSort(index, count, [&](int a, int b) { return key(a) > key(b); });
}

void SORTLONG(std::span<const std::int32_t> keys, std::span<std::int16_t> index, std::int16_t count) {
  if (!usable(index, count, keys.size())) return;
  auto key = [&](int pos) { return keys[static_cast<std::size_t>(index[static_cast<std::size_t>(pos - 1)] - 1)]; };
  indexSort(index, count, [&](int a, int b) { return key(a) > key(b); });
}

void SORTSTR(std::span<const std::string> strings, std::span<std::int16_t> index, std::int16_t count,
             std::int16_t exact) {
  if (!usable(index, count, strings.size())) return;
  auto key = [&](int pos) -> const std::string& {
    return strings[static_cast<std::size_t>(index[static_cast<std::size_t>(pos - 1)] - 1)];
  };
  auto fold = [&](char c) {
    int v = signedByte(c);
    if (exact == 0 && v >= 'a' && v <= 'z') v -= 32;
    return v;
  };
  indexSort(index, count, [&](int a, int b) {
    const std::string& x = key(a);
    const std::string& y = key(b);
    const std::size_t n = x.size() < y.size() ? x.size() : y.size();
    for (std::size_t k = 0; k < n; ++k) {
      const int cx = fold(x[k]);
      const int cy = fold(y[k]);
      if (cx != cy) return cx > cy;
    }
    return x.size() > y.size();
  });
}

void SORTREC(std::span<const std::uint8_t> data, std::span<std::int16_t> index, std::int16_t reclen,
             std::int16_t first, std::int16_t last, std::int16_t count) {
  if (reclen < 1 || first < 1 || last < first) return;
  // Records whose compared bytes lie wholly inside data; the compared bytes
  // may run past reclen into the next record, as long as they stay in data.
  const std::size_t rl = static_cast<std::size_t>(reclen);
  const std::size_t lastByte = static_cast<std::size_t>(last);
  const std::size_t records = data.size() < lastByte ? 0 : (data.size() - lastByte) / rl + 1;
  if (!usable(index, count, records)) return;
  const std::size_t width = static_cast<std::size_t>(last - first + 1);
  auto at = [&](int pos) {
    const std::size_t n = static_cast<std::size_t>(index[static_cast<std::size_t>(pos - 1)] - 1);
    return data.data() + n * rl + static_cast<std::size_t>(first - 1);
  };
  indexSort(index, count, [&](int a, int b) {
    const std::uint8_t* x = at(a);
    const std::uint8_t* y = at(b);
    for (std::size_t k = 0; k < width; ++k) {
      const int cx = static_cast<std::int8_t>(x[k]);
      const int cy = static_cast<std::int8_t>(y[k]);
      if (cx != cy) return cx > cy;
    }
    return false;
  });
}
