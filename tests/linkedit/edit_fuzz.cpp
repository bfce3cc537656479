// libFuzzer target: link edits and renames driven by the input on a scene
// read from the input. Input: one byte n, n bytes of edits, then a VELD file.
// Every edit must stay inside the tables whatever the file holds; and when
// the file was consistent (read without warning or error, and written back
// byte for byte), the file written after the edits must read back clean too.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "linkedit.h"
#include "veld.h"

namespace {

struct fatal_end {};
std::string out, err;
void keep(int stream, const char *d, size_t n, void *) { (stream == 2 ? err : out).append(d, n); }
void on_fatal() { throw fatal_end{}; }

// Reads a file image; true when it loaded without a fatal end.
bool load(const uint8_t *data, size_t size) {
  out.clear(), err.clear();
  try {
    return veldread_memory(data, size) == 0 && (veld_flush(), true);
  } catch (const fatal_end &) {
    return false;
  }
}
bool clean() { return err.empty() && out.find("Warning") == std::string::npos; }

struct edits {
  const uint8_t *p, *end;
  uint8_t byte() { return p < end ? *p++ : 0; }
  uint32_t word() { return uint32_t(byte()) | uint32_t(byte()) << 8; }
  // A node name: a kind prefix and a small index, now and then odd ones.
  std::string node() {
    static const char *const kPrefix[] = {"scene", "obj", "shape", "part", "mat",    "tex",
                                          "anim",  "cam", "light", "env",  "lod",    "obj"};
    const uint8_t k = byte();
    if (k == 0xff) return "newNode";
    if (k == 0xfe) return "obj_4294967297";
    return std::string(kPrefix[k % 12]) + "_" + std::to_string(int8_t(byte()));
  }
  uint32_t tag() {
    static const uint32_t kTags[] = {VELD_SCENE_TAG, VELD_OBJ_TAG, VELD_SHAPE_TAG, VELD_PART_TAG,
                                     VELD_MAT_TAG,   VELD_TEX_TAG, VELD_ANIM_TAG,  VELD_LIGHT_TAG};
    return kTags[byte() % 8];
  }
};

void apply(edits &e) {
  while (e.p < e.end) {
    switch (e.byte() % 7) {
      case 0: {
        const std::string p = e.node(), c = e.node();
        veld_add_link(p.c_str(), c.c_str());
        break;
      }
      case 1: {
        const std::string a = e.node(), b = e.node(), c = e.node(), d = e.node();
        veld_modify_link(a.c_str(), b.c_str(), c.c_str(), d.c_str());
        break;
      }
      case 2: {
        const std::string p = e.node(), c = e.node();
        veld_delete_link(p.c_str(), c.c_str());
        break;
      }
      case 3: {
        std::string text(e.byte() * 2u, 'n');
        for (char &ch : text) ch = char(' ' + e.byte() % 95);
        set_node_name(text.c_str(), int(int8_t(e.byte())));
        break;
      }
      case 4: {  // the tag-level operations with raw indices
        const uint32_t t = e.tag(), a = e.word(), b = e.word(), c = e.word(), ot = e.tag();
        switch (e.byte() % 14) {
          case 0: add_scene_obj(a); break;
          case 1: add_obj_child(a, b); break;
          case 2: add_mat_tex(a, b); break;
          case 3: veldAddLinkObj(t, a, b); break;
          case 4: veldModifyLinkScene(t, a, b); break;
          case 5: veldModifyLinkObj(t, a, b, c); break;
          case 6: veldModifyLinkMat(t, a, b, c); break;
          case 7: veldModifyLinkObjP(t, a, b, ot, c); break;
          case 8: veldModifyLinkMatP(t, a, b, ot, c); break;
          case 9: veldModifyLinkSceneP(t, a, ot, b); break;
          case 10: delete_obj_child(a, b); break;
          case 11: delete_mat_tex(a, b); break;
          case 12: veldDeleteLinkObj(a, t, b); break;
          default: delete_part_mat(a); break;
        }
        break;
      }
      case 5: addVeldNode(e.byte() & 1 ? VELD_NAME_TAG : e.tag()); break;
      default: {  // names are read back through the table helper
        std::vector<char> buf;
        for (size_t i = 0; i < veldname.size(); ++i) {
          buf.assign(veldname[i].str.size() + 1, 'x');
          get_name_string(buf.data(), int(i));
        }
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static const bool once = [] {
    veld_set_writer(keep, nullptr);
    veld_set_fatal_handler(on_fatal);
    return true;
  }();
  (void)once;
  if (size < 1 || size_t(data[0]) + 1 > size) return 0;
  const size_t n = data[0];
  const uint8_t *file = data + 1 + n;
  const size_t file_size = size - 1 - n;
  if (load(file, file_size)) {
    std::vector<uint8_t> copy;
    const bool consistent = clean() && veldwrite_memory(copy) == 0 &&
                            copy == std::vector<uint8_t>(file, file + file_size);
    edits e{data + 1, data + 1 + n};
    apply(e);
    veld_flush();
    std::vector<uint8_t> edited;
    if (veldwrite_memory(edited) == 0 && consistent) {
      if (!load(edited.data(), edited.size()) || !clean()) {
        std::fprintf(stderr, "edits left an inconsistent file:\n%s%s\n", err.c_str(),
                     out.substr(0, 4000).c_str());
        std::abort();
      }
    }
  }
  veld_release();
  out.clear(), err.clear();
  return 0;
}
