/*
 * Divides size by reclen, rounding half to even (15/10 and 25/10 both give 2); nonpositive input
 * gives 0.
 */
#include "support/files.h"

std::int64_t recordCount(std::int64_t size, std::int64_t reclen) {
  if (reclen <= 0 || size <= 0) return 0;
  std::int64_t whole = size / reclen;
  std::int64_t rest = size % reclen;
  if (rest * 2 > reclen || (rest * 2 == reclen && whole % 2 == 1)) ++whole;
  return whole;
}
