// linkedit.h: link editing and record naming on the scene tables.
//
// The editor shows the loaded scene as a graph whose nodes are named after
// their records: a kind prefix, an underscore and the record's position
// ("obj_3", "scene_0", "mat_12"). Drawing, moving or deleting an arc first
// changes the tables through the functions below, and the graph follows only
// when they accepted the change.
//
// Calling from the editor (GraphWindow::veldAddLink, veldModifyLink,
// veldDeleteLink): pass the node names as they stand,
//
//     if (veld_add_link(parent->name(), child->name()) == 1) { ... add the arc ... }
//     if (veld_modify_link(oldParent->name(), oldChild->name(),
//                          newParent->name(), newChild->name()) == 1) { ... move it ... }
//     if (veld_delete_link(parent->name(), child->name()) == 1) { ... remove it ... }
//
// and use isOnly1child(tagofnd(parent), tagofnd(child)) to find the arc that a
// single-valued link replaced. Every node given must name a record inside its
// list (placeholders, "lod_" nodes and indices past the end are refused), and
// two nodes naming the same record count as the same node.
//
// Every operation returns 1 when it changed the tables and 0 when it refused;
// a refusal leaves the tables exactly as they were. Indices are checked against
// their lists before anything is touched: an index from a node name or from a
// record that lies outside its list is refused. Every size field covering a
// grown or shrunk array is kept exact (4 bytes per entry; 24 for a new name
// record), so the writer produces a consistent file. A failed allocation is
// reported on standard error and refused.
//
// Trace lines go to the library's standard output channel (the reader's),
// except in quiet output mode.
#pragma once

#include <cstddef>
#include <cstdint>

// ---------------------------------------------------------------- node names

// Record tag of a node name: the text before the first underscore, compared
// in full with "scene", "obj", "shape", "mat", "tex", "anim", "part", "cam",
// "env" and "light"; 0 for anything else ("lod_3", "newNode"). Prints the
// prefix, a blank and a newline.
uint32_t tagofnd(const char *name);
// The decimal number after the first underscore (leading blanks and a sign
// allowed, digits up to the first other character, 0 when there are none,
// saturated rather than wrapped); -1 when the name has no underscore. Prints
// the suffix and a newline.
long indexofnd(const char *name);

// ---------------------------------------------------------------- by node name

// Link child under parent ("Can't add link!" when 0).
int veld_add_link(const char *parent, const char *child);
// An arc was dragged from (old_parent, old_child) to (new_parent, new_child):
// one end only may change.
int veld_modify_link(const char *old_parent, const char *old_child, const char *new_parent,
                     const char *new_child);
// Remove the link from parent to child.
int veld_delete_link(const char *parent, const char *child);

// 1 when a parent of parent_tag holds one child of child_tag in a single
// field (obj to shape, mat or anim; shape to mat; part to mat), else 0.
int isOnly1child(uint32_t parent_tag, uint32_t child_tag);

// ---------------------------------------------------------------- by tag and index
// p, c, t, m: record positions; old_parent_tag names old_p's list.

// Appends to an index array, with the size bookkeeping.
int add_scene_obj(uint32_t c);
int add_obj_child(uint32_t p, uint32_t c);  // sets obj[c].parent_link = p; at most 32 children
int add_mat_tex(uint32_t m, uint32_t t);    // at most 3 textures

// Add a child of any kind under an object; a material under a shape or part.
int veldAddLinkObj(uint32_t child_tag, uint32_t c, uint32_t p);
int veldAddLinkShape(uint32_t child_tag, uint32_t c, uint32_t p);
int veldAddLinkPart(uint32_t child_tag, uint32_t c, uint32_t p);

// Same parent, the child changes from old_c to new_c.
int veldModifyLinkScene(uint32_t child_tag, uint32_t new_c, uint32_t old_c);
int veldModifyLinkObj(uint32_t child_tag, uint32_t new_c, uint32_t old_c, uint32_t p);
int veldModifyLinkShape(uint32_t child_tag, uint32_t new_c, uint32_t p);
int veldModifyLinkPart(uint32_t child_tag, uint32_t new_c, uint32_t old_c, uint32_t p);
int veldModifyLinkMat(uint32_t child_tag, uint32_t new_c, uint32_t old_c, uint32_t p);

// Same child, moved from parent old_p (of old_parent_tag) to a new parent.
int veldModifyLinkSceneP(uint32_t child_tag, uint32_t c, uint32_t old_parent_tag, uint32_t old_p);
int veldModifyLinkObjP(uint32_t child_tag, uint32_t c, uint32_t new_p, uint32_t old_parent_tag,
                       uint32_t old_p);
int veldModifyLinkShapeP(uint32_t child_tag, uint32_t c, uint32_t new_p, uint32_t old_parent_tag,
                         uint32_t old_p);
int veldModifyLinkPartP(uint32_t child_tag, uint32_t c, uint32_t new_p, uint32_t old_parent_tag,
                        uint32_t old_p);
int veldModifyLinkMatP(uint32_t child_tag, uint32_t c, uint32_t new_p, uint32_t old_parent_tag,
                       uint32_t old_p);

// Removal. The delete_* functions return 1 when their indices are valid
// (whether or not the entry was there) and 0 otherwise.
int delete_scene_obj(uint32_t c);
int delete_obj_child(uint32_t p, uint32_t c);  // also sets obj[c].parent_link = -1
int delete_obj_shape(uint32_t p);
int delete_obj_mat(uint32_t p);
int delete_obj_anim(uint32_t p);
int delete_shape_mat(uint32_t p);
int delete_part_mat(uint32_t p);
int delete_mat_tex(uint32_t m, uint32_t t);
// Delete the link to child c of child_tag under the scene or under record p.
// A single-field link is cleared only when it holds c: one that holds another
// record is refused, so a stale arc never removes the link the tables hold.
int veldDeleteLinkScene(uint32_t child_tag, uint32_t c);
int veldDeleteLinkObj(uint32_t p, uint32_t child_tag, uint32_t c);
int veldDeleteLinkShape(uint32_t p, uint32_t child_tag, uint32_t c);
int veldDeleteLinkPart(uint32_t p, uint32_t child_tag, uint32_t c);
int veldDeleteLinkMat(uint32_t p, uint32_t child_tag, uint32_t c);

// ---------------------------------------------------------------- names

// Appends an empty name record (20 bytes: 16-byte header and one zero word)
// and returns its index; creates the name list first when the file had none.
// Only the name tag 0x00110100 is accepted; -1 when refused (another tag, a
// name list whose tables disagree, no memory).
int addVeldNode(uint32_t tag);
// Stores name (blanks become underscores; cut at 400 characters; the caller's
// string is not changed) in name record index, or in a new record when index
// is -1. Returns the index used; callers store it in the record's name index
// field:
//
//     sh.scene_name_index = set_node_name(text, sh.scene_name_index);
//
// A refusal (no memory) changes nothing and returns the index given when it
// names a name record, so the record keeps its name; -1 when it names none
// (-1, or outside the name list).
int set_node_name(const char *name, int index);

// ---------------------------------------------------------------- allocation

// Allocator of the blocks that link editing and naming add to the tables
// (malloc by default; they are freed with free). Tests install one that
// fails. Returns the previous one; null restores malloc.
using veld_alloc_fn = void *(*)(size_t);
veld_alloc_fn linkedit_set_allocator(veld_alloc_fn fn);
