#include "sweeper/recio.h"

#include <algorithm>

#include "support/files.h"
#include "support/rewrite.h"

namespace {
// Whole records of about this many bytes per DOS call.
constexpr std::int64_t chunkBytes = 256 * 1024;
}  // namespace

std::int64_t RECCOUNT(std::int16_t handle, std::int64_t reclen) {
  std::int64_t size = 0;
  FSIZE(handle, size);
  return recordCount(size, reclen);
}

RecordReader::RecordReader(std::int16_t handle, std::int64_t reclen, std::int64_t first, std::int64_t count)
    : handle_(handle), reclen_(reclen), left_(std::max<std::int64_t>(0, count)) {
  if (left_ > 0) FSEEKTO(handle_, (first - 1) * reclen_ + 1);
}

bool RecordReader::next(std::string& chunk) {
  if (left_ == 0 || error_ != 0) return false;
  const std::int64_t n = std::min(left_, std::max<std::int64_t>(1, chunkBytes / reclen_));
  chunk.resize(static_cast<std::size_t>(n * reclen_));
  std::int32_t count = 0;
  std::int16_t status = 0;
  FREAD(handle_, chunk, count, status);
  if (status > 0) {
    error_ = status;
    left_ = 0;
    return false;
  }
  // What the file does not hold reads as blanks.
  if (status != 0) std::fill(chunk.begin() + std::clamp<std::int32_t>(count, 0, static_cast<std::int32_t>(chunk.size())), chunk.end(), ' ');
  left_ -= n;
  return true;
}

bool RecordWriter::write(const std::string& records) {
  if (error_ != 0) return false;
  if (records.empty()) return true;
  std::int32_t count = 0;
  std::int16_t status = 0;
  FWRITE(handle_, records, count, status);
  if (status != 0) error_ = status;
  return error_ == 0;
}

std::string ERRTEXT(std::int16_t code) {
  // The words of the shared rewrite, but a file in use is named by its code,
  // as SWEEPER's notes always have.
  return code == 33 ? "DOS error 33" : ERRWORDS(code);
}
