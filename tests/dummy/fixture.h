// DUMMY's tests: a temporary drive C: holding \TARVIK and the DUMMY.COM
// that COMSPEC names.
#pragma once
#include <gtest/gtest.h>

#include "tests/common/harness.h"

namespace dummytest {

class DummyDrive : public ::testing::Test {
 protected:
  harness::TempDir tmp;
  harness::fs::path c = tmp / "c";

  void SetUp() override {
    harness::fs::create_directories(c / "TARVIK");
    harness::writeFile(c / "DUMMY.COM", "guard");
  }
};

}  // namespace dummytest
