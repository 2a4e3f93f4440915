#include "sweeper/recio.h"

#include <algorithm>

#include "support/files.h"

namespace {
// About a megabyte per DOS call, whole records.
constexpr std::int64_t chunkBytes = 1 << 20;

std::int64_t chunkRecords(std::int64_t reclen) { return std::max<std::int64_t>(1, chunkBytes / reclen); }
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

bool RecordReader::fill() {
  const std::int64_t n = std::min(left_, chunkRecords(reclen_));
  // A read that comes back short leaves the blanks in place: the part of a
  // record the file does not hold reads as blanks.
  buffer_.assign(static_cast<std::size_t>(n * reclen_), ' ');
  std::int32_t count = 0;
  std::int16_t status = 0;
  FREAD(handle_, buffer_, count, status);
  if (status > 0) {
    error_ = status;
    left_ = 0;
    return false;
  }
  pos_ = 0;
  return true;
}

std::string_view RecordReader::next() {
  if (error_ != 0) return {};
  if (pos_ >= buffer_.size()) {
    if (left_ == 0 || !fill()) return {};
  }
  std::string_view rec(buffer_.data() + pos_, static_cast<std::size_t>(reclen_));
  pos_ += static_cast<std::size_t>(reclen_);
  --left_;
  return rec;
}

RecordWriter::RecordWriter(std::int16_t handle, std::int64_t reclen)
    : handle_(handle), reclen_(reclen), limit_(static_cast<std::size_t>(chunkRecords(reclen) * reclen)) {
  buffer_.reserve(limit_);
}

bool RecordWriter::put(std::string_view record) {
  if (error_ != 0) return false;
  buffer_.append(record.data(), std::min<std::size_t>(record.size(), static_cast<std::size_t>(reclen_)));
  if (record.size() < static_cast<std::size_t>(reclen_)) {
    buffer_.append(static_cast<std::size_t>(reclen_) - record.size(), ' ');
  }
  ++records_;
  return buffer_.size() < limit_ || flush();
}

bool RecordWriter::flush() {
  if (error_ != 0) return false;
  if (buffer_.empty()) return true;
  std::int32_t count = 0;
  std::int16_t status = 0;
  FWRITE(handle_, buffer_, count, status);
  buffer_.clear();
  if (status != 0) {
    error_ = status;
    return false;
  }
  return true;
}

std::string ERRTEXT(std::int16_t code) {
  switch (code) {
    case -1: return "the disk is full";
    case 2: return "file not found";
    case 3: return "path not found";
    case 4: return "too many open files";
    case 5: return "access denied";
    case 21: return "drive not ready";
    case 80: return "the file exists";
    default: return "DOS error " + std::to_string(code);
  }
}
