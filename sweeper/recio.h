// Fixed-length record files moved many records per DOS call. The record
// semantics stay those of one read or write per record: a record the file
// holds only in part reads as far as it goes and is filled up with blanks.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

// Records of reclen bytes in the open file (size / reclen, rounded, halves
// to even).
std::int64_t RECCOUNT(std::int16_t handle, std::int64_t reclen);

class RecordReader {
 public:
  // Reads `count` records of `reclen` bytes starting with record `first`
  // (counting from 1) of an open file.
  RecordReader(std::int16_t handle, std::int64_t reclen, std::int64_t first, std::int64_t count);
  // The next run of whole records into chunk (its size a multiple of reclen);
  // false when all records have been read or a read failed (see error()).
  bool next(std::string& chunk);
  // 0, or the DOS error code of a read that failed.
  std::int16_t error() const { return error_; }

 private:
  std::int16_t handle_;
  std::int64_t reclen_;
  std::int64_t left_;
  std::int16_t error_ = 0;
};

class RecordWriter {
 public:
  explicit RecordWriter(std::int16_t handle) : handle_(handle) {}
  // Appends the bytes (whole records); false once a write has failed.
  bool write(const std::string& records);
  // 0; -1 when the disk was full; else the DOS error code of the write.
  std::int16_t error() const { return error_; }

 private:
  std::int16_t handle_;
  std::int16_t error_ = 0;
};

// Keeps, within chunk, the records for which keep(record) is true, in their
// order (the chunk shrinks to them).
template <class Keep>
void KEEPRECS(std::string& chunk, std::size_t reclen, Keep keep) {
  std::size_t to = 0;
  for (std::size_t from = 0; from < chunk.size(); from += reclen) {
    if (!keep(std::string_view(chunk).substr(from, reclen))) continue;
    if (to != from) std::memmove(chunk.data() + to, chunk.data() + from, reclen);
    to += reclen;
  }
  chunk.resize(to);
}

// Words for a DOS error code in a message (-1: the disk is full).
std::string ERRTEXT(std::int16_t code);
