// Node names (tagofnd, indexofnd) and record names (addVeldNode, set_node_name).
#include <climits>
#include <cstdlib>
#include <cstring>

#include "edit_support.h"

namespace {

// ---------------------------------------------------------------- node names

struct node_case {
  // The node name under test, such as "obj_12".
  const char *name;
  // The expected tagofnd result: 0 when the text before the first underscore names no known kind.
  uint32_t tag;
  // The expected indexofnd result: -1 when the name has no underscore.
  long index;
  const char *trace;  // what tagofnd then indexofnd print
};

// Each row traces one name through both calls. The text before the first underscore picks the tag
// and is printed, followed by a space and a newline. The rest is printed whole and read as a
// number. So "obj_3_b" prints "3_b" yet gives 3, and "obj_x" and "obj_" give 0. A leading space is
// skipped ("obj_ 7" gives 7), and digits past the range of long clamp to LONG_MAX or LONG_MIN.
// Prefixes that only resemble a kind ("ob", "objx") and "lod" give tag 0, yet still get an index.
const node_case kNodes[] = {
    {"scene_0", 0x00010000, 0, "scene \n0\n"},
    {"obj_12", 0x00020100, 12, "obj \n12\n"},
    {"shape_3", 0x00030100, 3, "shape \n3\n"},
    {"part_4", 0x00090100, 4, "part \n4\n"},
    {"mat_5", 0x000a0100, 5, "mat \n5\n"},
    {"tex_6", 0x000b0100, 6, "tex \n6\n"},
    {"anim_7", 0x000c0100, 7, "anim \n7\n"},
    {"cam_8", 0x000e0100, 8, "cam \n8\n"},
    {"light_9", 0x000f0100, 9, "light \n9\n"},
    {"env_10", 0x00100100, 10, "env \n10\n"},
    {"lod_3", 0, 3, "lod \n3\n"},
    {"newNode", 0, -1, "newNode \n\n"},
    {"objx_1", 0, 1, "objx \n1\n"},
    {"ob_1", 0, 1, "ob \n1\n"},
    {"_1", 0, 1, " \n1\n"},
    {"", 0, -1, " \n\n"},
    {"obj_", 0x00020100, 0, "obj \n\n"},
    {"obj_x", 0x00020100, 0, "obj \nx\n"},
    {"obj_3_b", 0x00020100, 3, "obj \n3_b\n"},
    {"obj_-2", 0x00020100, -2, "obj \n-2\n"},
    {"obj_ 7", 0x00020100, 7, "obj \n 7\n"},
    {"obj_99999999999999999999999", 0x00020100, LONG_MAX, "obj \n99999999999999999999999\n"},
    {"obj_-99999999999999999999999", 0x00020100, LONG_MIN, "obj \n-99999999999999999999999\n"},
};

class NodeNames : public EditTest, public ::testing::WithParamInterface<node_case> {};

// Both calls run before the output is read, so the expected trace is tagofnd's lines followed by
// indexofnd's.
TEST_P(NodeNames, GiveTagAndIndex) {
  const node_case &c = GetParam();
  EXPECT_EQ(tagofnd(c.name), c.tag);
  EXPECT_EQ(indexofnd(c.name), c.index);
  EXPECT_EQ(take_out(), c.trace);
}

INSTANTIATE_TEST_SUITE_P(Table, NodeNames, ::testing::ValuesIn(kNodes));

TEST(NodeNames, SingleLinkPairs) {
  // The ten kinds that have tags, plus 0 for a name of no kind, so every ordered pair is tried:
  // 121 in all.
  const uint32_t kinds[] = {0x00010000, 0x00020100, 0x00030100, 0x00090100, 0x000a0100,
                            0x000b0100, 0x000c0100, 0x000e0100, 0x000f0100, 0x00100100, 0};
  int pairs = 0;
  for (uint32_t p : kinds)
    for (uint32_t c : kinds) {
      const bool single = single_link_pair(p, c);
      // isOnly1child must answer 1 for exactly the pairs single_link_pair reports and 0 for the
      // rest; the hex output names a failing pair.
      EXPECT_EQ(isOnly1child(p, c), single ? 1 : 0) << std::hex << p << " " << c;
      pairs += single;
    }
  // Exactly five of the 121 pairs are single-link pairs. This count pins single_link_pair itself,
  // which the rule tests also build their expectations on.
  EXPECT_EQ(pairs, 5);
}

// ---------------------------------------------------------------- record names

fx::file named_scene(bool with_names) {
  fx::file f;
  f.obj = fx::list_of(std::vector<fx::obj>(2));
  // "abcdefg" has seven characters, an odd length that a test below depends on: read from a file,
  // its record counts 23 bytes while the size table holds 24.
  if (with_names) f.name = fx::list_of(std::vector<fx::name>{fx::name("root"), fx::name("abcdefg")});
  return f;
}

// Names are cut at 400 characters, so a 512-byte buffer holds any of them with its terminator.
std::string name_of(int index) {
  char buf[512];
  get_name_string(buf, index);
  return buf;
}

using RecordNames = EditTest;

TEST_F(RecordNames, NamingAnUnnamedRecordAddsANameRecord) {
  load(named_scene(true));
  const file_header h = fh;
  const uint32_t list = namelh.list_size;
  // A fresh name record gets the next index, 2, after "root" and "abcdefg".
  ASSERT_EQ(addVeldNode(VELD_NAME_TAG), 2);
  // The 24 bytes are a 16-byte record header, one 4-byte word of string and a 4-byte entry in the
  // list's size table. The file, list and list header sizes each move by that much.
  EXPECT_EQ(fh.file_size, h.file_size + 24);
  EXPECT_EQ(fh.name_list_size, h.name_list_size + 24);
  EXPECT_EQ(namelh.list_size, list + 24);
  EXPECT_EQ(namelh.num, 3u);
  ASSERT_EQ(namelh.size_table.size(), 3u);
  EXPECT_EQ(namelh.size_table[2], 20u);
  ASSERT_EQ(veldname.size(), 3u);
  EXPECT_EQ(veldname[2].h.name_tag, 0x00110100u);
  EXPECT_EQ(veldname[2].h.name_index, 2);
  EXPECT_EQ(veldname[2].h.name_header_size, 16u);
  EXPECT_EQ(veldname[2].h.name_size, 20u);
  ASSERT_EQ(veldname[2].str.size(), 4u);
  // An empty new name still occupies one zero word, which is why the record is 20 bytes and not
  // 16.
  EXPECT_EQ(std::memcmp(veldname[2].str.data(), "\0\0\0\0", 4), 0);

  // Five characters take two words: 4 more bytes.
  EXPECT_EQ(set_node_name("hello", 2), 2);
  // The record grows from 20 to 24 bytes, so 24 + 4 = 28 over the sizes before the record existed.
  EXPECT_EQ(fh.file_size, h.file_size + 28);
  EXPECT_EQ(fh.name_list_size, h.name_list_size + 28);
  EXPECT_EQ(namelh.list_size, list + 28);
  EXPECT_EQ(namelh.size_table[2], 24u);
  EXPECT_EQ(veldname[2].h.name_size, 24u);
  EXPECT_EQ(name_of(2), "hello");

  // The tables are written out and read back; the new name must survive the round trip and the
  // loaded name must stay as it was.
  const reread r = write_and_read();
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out.find("Warning"), std::string::npos) << r.out;
  EXPECT_EQ(name_of(2), "hello");
  EXPECT_EQ(name_of(1), "abcdefg");
}

TEST_F(RecordNames, SetNodeNameWithoutIndexCreatesTheRecord) {
  load(named_scene(true));
  const uint32_t size = fh.file_size;
  char text[] = "new name";
  // Index -1 asks for a new record, which gets index 2.
  EXPECT_EQ(set_node_name(text, -1), 2);
  EXPECT_STREQ(text, "new name");  // the caller's string is left alone
  // "new name" is eight characters, two words: a 16 + 8 = 24-byte record plus its 4-byte size
  // table entry.
  EXPECT_EQ(fh.file_size, size + 24 + 4);
  // The record stores the space as an underscore, while the caller's buffer keeps it.
  EXPECT_EQ(name_of(2), "new_name");
}

// Renames that grow, shrink and hit whole words; each file reads back clean.
TEST_F(RecordNames, RenamesKeepTheFileConsistent) {
  load(named_scene(true));
  const struct {
    const char *text;
    const char *stored;
  } kRenames[] = {
      {"a much longer name than before", "a_much_longer_name_than_before"},
      {"abcd", "abcd"},
      {"ab", "ab"},
      {"", ""},
      {"12345678", "12345678"},
  };
  for (const auto &k : kRenames) {
    SCOPED_TRACE(k.text);
    ASSERT_EQ(set_node_name(k.text, 1), 1);
    // A record is its 16-byte header plus the text rounded up to whole words: "ab" gives 20,
    // "abcd" 20 and "12345678" 24. The empty text gives 16, with no word at all.
    EXPECT_EQ(veldname[1].h.name_size, 16 + 4 * ((std::strlen(k.text) + 3) / 4));
    const reread r = write_and_read();
    EXPECT_FALSE(r.fatal);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out.find("Warning"), std::string::npos) << r.out;
    EXPECT_EQ(name_of(1), k.stored);
    // Renaming record 1 must not disturb its neighbour, record 0.
    EXPECT_EQ(name_of(0), "root");
  }
}

// A name from a file counts its text (7 bytes) but occupies whole words (8):
// the list sizes follow the words.
TEST_F(RecordNames, RenamingANameOfOddLengthMovesSizesByWholeWords) {
  load(named_scene(true));
  // Read from a file, the record counts its seven text bytes (16 + 7 = 23), while the size table
  // holds the padded 24.
  ASSERT_EQ(veldname[1].h.name_size, 23u);
  ASSERT_EQ(namelh.size_table[1], 24u);
  const uint32_t size = fh.file_size, list = namelh.list_size;
  ASSERT_EQ(set_node_name("abc", 1), 1);
  // "abc" rounds to one word, giving 20 in both places. List and file therefore shrink by 24 - 20
  // = 4, not by 23 - 20.
  EXPECT_EQ(veldname[1].h.name_size, 20u);
  EXPECT_EQ(namelh.size_table[1], 20u);
  EXPECT_EQ(namelh.list_size, list - 4);
  EXPECT_EQ(fh.file_size, size - 4);
  ASSERT_EQ(set_node_name("abcdefghi", 1), 1);
  // Nine characters take three words, so 16 + 12 = 28, and the file ends 4 bytes larger than it
  // started.
  EXPECT_EQ(veldname[1].h.name_size, 28u);
  EXPECT_EQ(namelh.size_table[1], 28u);
  EXPECT_EQ(fh.file_size, size + 4);
}

TEST_F(RecordNames, ANameIsCutAt400Characters) {
  load(named_scene(true));
  const std::string longer(1000, 'q');
  EXPECT_EQ(set_node_name(longer.c_str(), 0), 0);
  // The 1000 characters are cut to 400, which is whole words: 16 + 400 = 416.
  EXPECT_EQ(veldname[0].h.name_size, 416u);
  EXPECT_EQ(name_of(0), std::string(400, 'q'));
  EXPECT_EQ(write_and_read().out.find("Warning"), std::string::npos);
}

// A file without a name list gets one, header included, and reads back.
TEST_F(RecordNames, AFileWithoutNamesGetsANameList) {
  load(named_scene(false));
  const uint32_t size = fh.file_size;
  // The first record of a newly made list gets index 0.
  ASSERT_EQ(set_node_name("first", -1), 0);
  EXPECT_EQ(namelh.list_tag, 0x00110000u);
  // A 24-byte list header, one 4-byte size table entry and a 24-byte record ("first" takes two
  // words): 52 bytes in all.
  EXPECT_EQ(fh.name_list_size, 24u + 4 + 24);
  EXPECT_EQ(fh.file_size, size + 24 + 4 + 24);
  // A second name is appended to the list just made.
  ASSERT_EQ(set_node_name("second", -1), 1);
  const reread r = write_and_read();
  EXPECT_FALSE(r.fatal);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out.find("Warning"), std::string::npos) << r.out;
  EXPECT_EQ(name_of(0), "first");
  EXPECT_EQ(name_of(1), "second");
}

// The table allocator lets this many allocations through, then fails.
int allocations_left = 0;
// Hands out memory while the counter is positive and decrements it on every call. With
// allocations_left = 2, two allocations get through and the third returns null.
void *counted_alloc(size_t n) { return allocations_left-- > 0 ? std::malloc(n) : nullptr; }

// A rename that runs out of memory changes nothing, and returns the index it
// was given: a caller storing the result in the record's name index keeps the
// record's name (a record without one stays without).
struct alloc_failure {
  const char *what;
  const char *text;
  int index;
  int allow;  // allocations that succeed before the failing one
  bool record_array;  // the name record array's growth fails instead
};
// An allow of INT_MAX lets every table allocation through. The only failure is then the one-shot
// operator new, when the name record array grows.
const alloc_failure kAllocFailures[] = {
    {"longer name: its string", "a much longer name", 1, 0, false},
    {"new record: its string", "a much longer name", -1, 0, false},
    {"new record: the size table, after the string", "a much longer name", -1, 1, false},
    {"new record: its first word, after the string", "a much longer name", -1, 2, false},
    {"new record with a short name: the size table", "x", -1, 0, false},
    {"new record: the record array", "x", -1, INT_MAX, true},
    {"new record: the record array, after the string", "a much longer name", -1, INT_MAX, true},
};

TEST_F(RecordNames, ARenameWithoutMemoryKeepsTheName) {
  for (const alloc_failure &c : kAllocFailures) {
    SCOPED_TRACE(c.what);
    load(named_scene(true));
    veldname.shrink_to_fit();  // a new record needs a new block
    // shrink_to_fit is only a request, so this checks that it took effect. Otherwise the record
    // array might not need to grow, and the armed failure would never fire.
    ASSERT_EQ(veldname.capacity(), veldname.size());
    // All table bytes before the attempt, compared afterwards to show that nothing changed.
    const fx::bytes before = serialise();
    // Clears earlier error output so the check below sees only this rename's report.
    take_err();

    int name_index = c.index;
    allocations_left = c.allow;
    // Keeps the previous allocator so it can be restored once the rename returns.
    const veld_alloc_fn old = linkedit_set_allocator(counted_alloc);
    fail_next_new = c.record_array;
    name_index = set_node_name(c.text, name_index);
    // operator new clears the flag when it throws. A flag that is now false therefore means the
    // record array really tried to grow and failed.
    const bool new_failed = c.record_array && !fail_next_new;
    // Disarms the flag in case the rename never reached operator new, so later allocations in the
    // test are not hit.
    fail_next_new = false;
    linkedit_set_allocator(old);

    // The rename hands back the index it was given, -1 included, so whatever the caller stores
    // stays as it was.
    EXPECT_EQ(name_index, c.index);
    if (c.record_array) {
      EXPECT_TRUE(new_failed) << "the record array did not grow";
    }
    EXPECT_EQ(serialise(), before);
    // The failure must be reported on the error stream.
    EXPECT_NE(take_err(), "");
    EXPECT_EQ(name_of(1), "abcdefg");
    // With memory again the same rename goes through.
    EXPECT_EQ(set_node_name(c.text, c.index), c.index == -1 ? 2 : c.index);
    // Frees the tables before the next case loads its scene.
    veld_release();
  }
}

TEST_F(RecordNames, RefusalsChangeNothing) {
  load(named_scene(true));
  const fx::bytes before = serialise();
  // Only the name tag may be added as a node; the object tag and 0 are refused with -1.
  EXPECT_EQ(addVeldNode(VELD_OBJ_TAG), -1);
  EXPECT_EQ(addVeldNode(0), -1);
  // Index 2 is past the two records, -2 is below the -1 that asks for a new record, and INT_MAX is
  // far past the end.
  EXPECT_EQ(set_node_name("x", 2), -1);
  EXPECT_EQ(set_node_name("x", -2), -1);
  EXPECT_EQ(set_node_name("x", INT_MAX), -1);
  EXPECT_EQ(serialise(), before);
}

}  // namespace
