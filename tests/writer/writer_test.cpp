// veldwrite in process: what a load writes back.
#include <gtest/gtest.h>

#include "veld_capture.h"

namespace {

// Loads a file image and writes the tables back to memory.
fx::bytes copy_of(const fx::bytes &in, fx::read_result *r = nullptr) {
  fx::read_result got = fx::read(in, veld_output::quiet);
  EXPECT_FALSE(got.fatal);
  std::vector<uint8_t> out;
  fx::capture c(veld_output::quiet);
  EXPECT_EQ(veldwrite_memory(out), 0);
  if (r) *r = std::move(got);
  return out;
}

TEST(Writer, SampleComesBackByteForByte) {
  const fx::bytes in = fx::build(fx::sample());
  EXPECT_EQ(copy_of(in), in);
  veld_release();
}

}  // namespace
