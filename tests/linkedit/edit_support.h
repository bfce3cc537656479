// Shared by the link-editing tests: a scene loaded with its output captured,
// the tables serialised, and the links the tables hold as text.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "linkedit.h"
#include "veld.h"
#include "veld_capture.h"

// When set, the next operator new throws std::bad_alloc (once) and clears it.
extern bool fail_next_new;

// A test whose output (the trace lines) is captured from start to end.
class EditTest : public ::testing::Test {
 protected:
  void SetUp() override { cap_ = std::make_unique<fx::capture>(veld_output::full); }
  void TearDown() override {
    veld_flush();
    cap_.reset();
    veld_release();
  }

  // Loads a scene; it must read without a fatal end.
  void load(const fx::file &f) {
    const fx::bytes b = fx::build(f);
    ASSERT_FALSE(cap_->run([&] { ASSERT_EQ(veldread_memory(b.data(), b.size()), 0); }));
    veld_flush();
    ASSERT_EQ(cap_->err, "");
    ASSERT_EQ(cap_->out.find("Warning"), std::string::npos) << cap_->out;
    take_out();
  }

  // Standard output since the last call.
  std::string take_out() {
    veld_flush();
    std::string s = std::move(cap_->out);
    cap_->out.clear();
    return s;
  }
  std::string take_err() {
    std::string s = std::move(cap_->err);
    cap_->err.clear();
    return s;
  }

  static fx::bytes serialise() {
    std::vector<uint8_t> b;
    EXPECT_EQ(veldwrite_memory(b), 0);
    return b;
  }

  // Writes the tables and reads the file back (the tables are then the file's).
  struct reread {
    bool fatal = false;
    std::string out, err;
  };
  reread write_and_read() {
    take_out();
    const fx::bytes b = serialise();
    reread r;
    r.fatal = cap_->run([&] { veldread_memory(b.data(), b.size()); });
    veld_flush();
    r.out = take_out();
    r.err = take_err();
    return r;
  }

  std::unique_ptr<fx::capture> cap_;
};

// Whether a parent of one tag holds a child of the other in a single field
// (obj to shape, mat or anim; shape to mat; part to mat).
inline bool single_link_pair(uint32_t parent, uint32_t child) {
  return (parent == 0x00020100 && (child == 0x00030100 || child == 0x000a0100 ||
                                   child == 0x000c0100)) ||
         ((parent == 0x00030100 || parent == 0x00090100) && child == 0x000a0100);
}

// Every link the tables hold, one "parent child" line each (objects' parent
// links as "obj_c ^ obj_p"), sorted.
inline std::vector<std::string> table_links() {
  std::vector<std::string> r;
  auto add = [&](const std::string &a, const char *kind, long v) {
    r.push_back(a + " " + kind + "_" + std::to_string(v));
  };
  for (int32_t v : scene_obj_link_index) add("scene_0", "obj", v);
  for (int32_t v : scene_light_link_index) add("scene_0", "light", v);
  for (size_t i = 0; i < obj.size(); ++i) {
    const std::string o = "obj_" + std::to_string(i);
    for (int32_t v : obj[i].child_link) add(o, "obj", v);
    if (obj[i].h.parent_link != -1) add(o + " ^", "obj", obj[i].h.parent_link);
    if (obj[i].h.shape_link != -1) add(o, "shape", obj[i].h.shape_link);
    if (obj[i].h.mat_link != -1) add(o, "mat", obj[i].h.mat_link);
    if (obj[i].h.anim_link != -1) add(o, "anim", obj[i].h.anim_link);
  }
  for (size_t i = 0; i < shape.size(); ++i)
    if (shape[i].h.mat_link != -1) add("shape_" + std::to_string(i), "mat", shape[i].h.mat_link);
  for (size_t i = 0; i < part.size(); ++i)
    if (part[i].h.mat != VELD_PART_NO_MAT) add("part_" + std::to_string(i), "mat", part[i].h.mat);
  for (size_t i = 0; i < mat.size(); ++i)
    for (int32_t v : mat[i].tex_index) add("mat_" + std::to_string(i), "tex", v);
  std::sort(r.begin(), r.end());
  return r;
}
