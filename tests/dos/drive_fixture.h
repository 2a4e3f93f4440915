// A temporary drive C (and a drive D whose directory is missing) for the
// tests of the DOS services.
#pragma once
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "platform/dos/dos.h"
#include "platform/startup.h"
#include "tests/common/harness.h"

namespace fs = std::filesystem;

class DosDrive : public ::testing::Test {
 protected:
  void SetUp() override {
    c = tmp / "c";
    fs::create_directories(c);
    missing = tmp / "not-mounted";
    outside = tmp / "outside";
    fs::create_directories(outside);
    harness::writeFile(outside / "SECRET.TXT", "outside");
    start("C=" + c.string() + ";D=" + missing.string());
  }
  void TearDown() override {
    platform::dos::resetForTests();
    unsetenv("TARVIK_DRIVES");
  }

  // Starts the layer afresh on a drive map.
  void start(const std::string& drives) {
    platform::dos::resetForTests();
    setenv("TARVIK_DRIVES", drives.c_str(), 1);
    std::string problem;
    ASSERT_TRUE(platform::dosStart(problem)) << problem;
  }

  void put(const std::string& rel, const std::string& bytes) {
    fs::create_directories((c / rel).parent_path());
    harness::writeFile(c / rel, bytes);
  }
  std::string get(const std::string& rel) { return harness::readFile(c / rel); }
  void makeReadOnly(const std::string& rel) { ::chmod((c / rel).c_str(), 0444); }

  harness::TempDir tmp;
  fs::path c, missing, outside;
};
