// Fixed-length record files moved many records per DOS call. The record
// semantics stay those of one read or write per record: a record the file
// holds only in part reads as far as it goes and is filled up with blanks.
#pragma once
#include <cstdint>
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
  // The next record (reclen bytes, valid until the next call), or an empty
  // view when all records have been read or a read failed (see error()).
  std::string_view next();
  // 0, or the DOS error code of a read that failed.
  std::int16_t error() const { return error_; }

 private:
  bool fill();
  std::int16_t handle_;
  std::int64_t reclen_;
  std::int64_t left_;
  std::string buffer_;
  std::size_t pos_ = 0;
  std::int16_t error_ = 0;
};

class RecordWriter {
 public:
  RecordWriter(std::int16_t handle, std::int64_t reclen);
  // Appends one record of reclen bytes; false once a write has failed.
  bool put(std::string_view record);
  // Writes what is buffered; false when a write failed.
  bool flush();
  // 0; -1 when the disk was full; else the DOS error code of the write.
  std::int16_t error() const { return error_; }
  std::int64_t records() const { return records_; }

 private:
  std::int16_t handle_;
  std::int64_t reclen_;
  std::string buffer_;
  std::size_t limit_;
  std::int64_t records_ = 0;
  std::int16_t error_ = 0;
};

// Words for a DOS error code in a message (-1: the disk is full).
std::string ERRTEXT(std::int16_t code);
