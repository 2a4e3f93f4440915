// The index sorts: orders checked against std::sort, and the order of equal
// keys that the fixed algorithm gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "support/text.h"

namespace {

// Builds the record numbers 1 to count, the starting index most tests use. The sorts take and
// return 1-based positions into the key vector, so four records give {1, 2, 3, 4}.
std::vector<std::int16_t> identity(int count) {
  std::vector<std::int16_t> index(static_cast<std::size_t>(count));
  std::iota(index.begin(), index.end(), std::int16_t{1});
  return index;
}

// Pins the exact permutation, not just that the keys ascend. With keys {5, -3, 5, 0}, record 2
// (-3) and record 4 (0) come first, and the two 5s end as 1 then 3. The keys vector is checked
// unchanged because only the index is permuted.
TEST(Sort, SortintEqualKeysFollowTheAlgorithm) {
  const std::vector<std::int16_t> keys = {5, -3, 5, 0};
  auto index = identity(4);
  SORTINT(keys, index, 4);
  EXPECT_EQ(index, (std::vector<std::int16_t>{2, 4, 1, 3}));
  EXPECT_EQ(keys, (std::vector<std::int16_t>{5, -3, 5, 0}));

  // Three equal keys: the partition swaps the outer two.
  const std::vector<std::int16_t> same = {7, 7, 7};
  index = identity(3);
  SORTINT(same, index, 3);
  // Equal keys do not keep their starting order: {1, 2, 3} over three 7s comes back reversed.
  EXPECT_EQ(index, (std::vector<std::int16_t>{3, 2, 1}));
}

TEST(Sort, SortintSortsPartOfTheIndexOnly) {
  const std::vector<std::int16_t> keys = {4, 3, 2, 1};
  std::vector<std::int16_t> index = {1, 2, 3, 4};
  // A count of 2 sorts only the first two entries. Records 1 and 2 have keys 4 and 3, so they swap
  // while entries 3 and 4 stay put.
  SORTINT(keys, index, 2);
  EXPECT_EQ(index, (std::vector<std::int16_t>{2, 1, 3, 4}));
  index = {4, 1, 3, 2};  // any starting order; only the named records count
  SORTINT(keys, index, 4);
  EXPECT_EQ(index, (std::vector<std::int16_t>{4, 3, 2, 1}));
}

TEST(Sort, UnusableArgumentsLeaveTheIndex) {
  const std::vector<std::int16_t> keys = {3, 2, 1};
  // Each index names a record outside 1..3 (0, 4 or -1), and each comes back exactly as it went in
  // instead of being sorted.
  const std::vector<std::vector<std::int16_t>> indexes = {{1, 2, 0}, {1, 4, 2}, {-1, 2, 3}};
  for (auto index : indexes) {
    const auto before = index;
    SORTINT(keys, index, 3);
    EXPECT_EQ(index, before);
  }
  auto index = identity(3);
  // A count above the index size, a zero count and a negative count all leave the identity index
  // as it was; one check after the three calls covers all of them.
  SORTINT(keys, index, 4);  // more than the index holds
  SORTINT(keys, index, 0);
  SORTINT(keys, index, -5);
  EXPECT_EQ(index, identity(3));

  const std::vector<std::uint8_t> data = {'c', 'b', 'a'};
  // Arguments as used here are data, index, record length, first key byte, last key byte and
  // count. Records of one byte with key bytes 1 to 2 would need a byte past the three in data, so
  // nothing moves.
  SORTREC(data, index, 1, 1, 2, 3);  // the last record has no second byte
  SORTREC(data, index, 1, 2, 1, 3);  // first > last
  SORTREC(data, index, 0, 1, 1, 3);
  EXPECT_EQ(index, identity(3));
  // One-byte records keyed on their only byte: keys c, b, a give the order 3, 2, 1.
  SORTREC(data, index, 1, 1, 1, 3);
  EXPECT_EQ(index, (std::vector<std::int16_t>{3, 2, 1}));
}

TEST(Sort, SortstrCaseAndLength) {
  const std::vector<std::string> words = {"Banana", "apple", "abcd", "abc", "\x82t\x82", "Apple"};
  auto index = identity(6);
  SORTSTR(words, index, 6, 0);
  // 82h is negative as a signed byte and sorts first; apple and Apple are equal.
  ASSERT_EQ(index.size(), 6u);
  EXPECT_EQ(index[0], 5);
  EXPECT_EQ(index[1], 4);  // abc before abcd
  EXPECT_EQ(index[2], 3);
  EXPECT_TRUE((index[3] == 2 && index[4] == 6) || (index[3] == 6 && index[4] == 2));
  EXPECT_EQ(index[5], 1);

  index = identity(6);
  // Mode -1 keeps case as written. Uppercase ASCII sorts below lowercase, so Apple (6) and Banana
  // (1) come before abc (4), abcd (3) and apple (2).
  SORTSTR(words, index, 6, -1);
  EXPECT_EQ(index, (std::vector<std::int16_t>{5, 6, 1, 4, 3, 2}));
}

TEST(Sort, SortrecComparesTheGivenBytesSigned) {
  // Records of 4 bytes; the key is bytes 2-3.
  const std::string text = "x" "BA" "1" "x" "AB" "2" "x" "\x90Z" "3" "x" "AA" "4";
  const std::vector<std::uint8_t> data(text.begin(), text.end());
  auto index = identity(4);
  SORTREC(data, index, 4, 2, 3, 4);
  EXPECT_EQ(index, (std::vector<std::int16_t>{3, 4, 2, 1}));
}

// Random keys with many repeats: every sort yields a permutation of the
// index whose keys ascend as std::sort orders them.
template <typename Key, typename Less, typename Sort>
void checkRandom(const std::vector<Key>& keys, Less less, Sort sort) {
  const int count = static_cast<int>(keys.size());
  auto index = identity(count);
  // The fixed seed reproduces the shuffle, so the sort never starts from an already sorted index.
  std::shuffle(index.begin(), index.end(), std::mt19937(7));
  sort(index);
  auto seen = index;
  // If the sorted copy equals 1..count, the result is a permutation: no record was lost or named
  // twice.
  std::sort(seen.begin(), seen.end());
  ASSERT_EQ(seen, identity(count));
  std::vector<Key> expected = keys;
  std::sort(expected.begin(), expected.end(), less);
  for (int p = 0; p < count; ++p) {
    // The index is 1-based, hence the -1. Keys are compared for equivalence, not record identity,
    // because equal keys may come out in any order.
    const Key& got = keys[static_cast<std::size_t>(index[static_cast<std::size_t>(p)] - 1)];
    ASSERT_FALSE(less(got, expected[static_cast<std::size_t>(p)]) || less(expected[static_cast<std::size_t>(p)], got))
        << "position " << p + 1;
  }
}

TEST(Sort, RandomKeysAgainstStdSort) {
  std::mt19937 rng(1994);
  for (int count : {1, 2, 3, 10, 100, 1000, 32767}) {
    std::vector<std::int16_t> ints(static_cast<std::size_t>(count));
    std::vector<std::int32_t> longs(ints.size());
    std::vector<std::string> strings(ints.size());
    std::vector<std::string> records(ints.size());
    std::string data;
    for (std::size_t n = 0; n < ints.size(); ++n) {
      ints[n] = static_cast<std::int16_t>(static_cast<int>(rng() % 65536) - 32768);
      // Every third key is drawn from 0 to 4, so large runs have many duplicates.
      if (n % 3 == 0) ints[n] = static_cast<std::int16_t>(rng() % 5);  // many equal keys
      longs[n] = static_cast<std::int32_t>(rng());
      std::string s;
      // Strings of 0 to 4 characters from eight bytes, two of which (80h and FFh) are negative as
      // signed chars.
      for (std::size_t k = rng() % 5; k > 0; --k) s += "aAzZ\x80\xff 0"[rng() % 8];
      strings[n] = s;
      std::string rec = "#";
      for (int k = 0; k < 3; ++k) rec += static_cast<char>(rng() % 256);
      records[n] = rec.substr(1, 2);
      // Each record is four bytes: a # and three random bytes. records[n] keeps bytes 2 and 3, the
      // same key SORTREC reads with record length 4 and key bytes 2 to 3.
      data += rec;
    }
    const auto c = static_cast<std::int16_t>(count);
    checkRandom(ints, std::less<>(), [&](auto& index) { SORTINT(ints, index, c); });
    checkRandom(longs, std::less<>(), [&](auto& index) { SORTLONG(longs, index, c); });
    auto signedLess = [](const std::string& a, const std::string& b, bool fold) {
      return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [&](char x, char y) {
        int vx = static_cast<std::int8_t>(x), vy = static_cast<std::int8_t>(y);
        // Folding subtracts 32 from a to z only, leaving other bytes compared as signed values.
        // This is the reference for mode 0; mode 1 is checked unfolded.
        if (fold && vx >= 'a' && vx <= 'z') vx -= 32;
        if (fold && vy >= 'a' && vy <= 'z') vy -= 32;
        return vx < vy;
      });
    };
    checkRandom(strings, [&](const std::string& a, const std::string& b) { return signedLess(a, b, true); },
                [&](auto& index) { SORTSTR(strings, index, c, 0); });
    checkRandom(strings, [&](const std::string& a, const std::string& b) { return signedLess(a, b, false); },
                [&](auto& index) { SORTSTR(strings, index, c, 1); });
    const std::vector<std::uint8_t> bytes(data.begin(), data.end());
    checkRandom(records, [&](const std::string& a, const std::string& b) { return signedLess(a, b, false); },
                [&](auto& index) { SORTREC(bytes, index, 4, 2, 3, c); });
  }
}

}  // namespace
