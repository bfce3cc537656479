// Project build and update, and the directory tree handed to the host.
//
// A build formats a new image and stores every [File] item in file order,
// creating missing parent directories; an update stores one item again,
// chosen by its host source or by its path in the image.
#include "internal.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Creates every missing directory named by the text before each "/" of path.
int make_parents(Rfs *rfs, const char *path) {
    for (const char *p = std::strchr(path, '/'); p; p = std::strchr(p + 1, '/')) {
        std::string prefix(path, p);
        DirEntry e;
        if (rfs_search_path(rfs, &e, prefix.c_str()) >= 0) continue;
        int res = make_directory(rfs, prefix.c_str(), 0, nullptr, nullptr);
        if (res != 0) return res;
    }
    return 0;
}

// The steps every item starts with: its console line (a stop asked by the host
// gives -119), its missing parents and its attribute bits; then the search for
// its destination. Returns 0 or an error code; *index is the entry found or < 0.
int begin_item(Rfs *rfs, const FileItem *item, const char *kind, int *attr, DirEntry *e, int *index) {
    int res = item->is_dir ? rfs_cprintf("%s %s\n", kind, item->dest)
                           : rfs_cprintf("%s %s <- %s\n", kind, item->dest, item->src);
    if (res != 0) return RFS_ERR_ERR_ABORT;
    if ((res = make_parents(rfs, item->dest)) != 0) return res;
    if ((*attr = parse_attr(item)) < 0) return *attr;
    *index = rfs_search_path(rfs, e, item->dest);
    return 0;
}

int store_file_item(Rfs *rfs, const FileItem *item) {
    int attr, index;
    DirEntry e;
    int res = begin_item(rfs, item, "FILE", &attr, &e, &index);
    if (res != 0) return res;
    if (index >= 0) {
        rfs_errmsg(RFS_ERR_EXIST_FILE, RFS_T_ITEM_EXISTS, item->dest);
        return RFS_ERR_EXIST_FILE;
    }
    return add_file(rfs, item->dest, item->src, attr, item->ccode, item->gcode, item->cc);
}

int store_dir_item(Rfs *rfs, const FileItem *item) {
    int attr, index;
    DirEntry e;
    int res = begin_item(rfs, item, " DIR", &attr, &e, &index);
    if (res != 0) return res;
    if (index < 0) return make_directory(rfs, item->dest, attr, item->ccode, item->gcode);
    _set_be_16(e.flags, _get_be_16(e.flags) | static_cast<uint32_t>(attr));
    if ((res = apply_codes(rfs, &e, item->ccode, item->gcode, 0)) != 0) return res;
    return write_entry(rfs, index, &e) == 0 ? 0 : -1;
}

int update_item(Rfs *rfs, const FileItem *item) {
    int attr, index;
    DirEntry e;
    int res = begin_item(rfs, item, "UPDATE", &attr, &e, &index);
    if (res != 0) return res;
    if (index < 0) return add_file(rfs, item->dest, item->src, attr, item->ccode, item->gcode, item->cc);
    return update_file(rfs, index, &e, item->src, item->dest);
}

// Runs a project operation between the console's begin and end callbacks,
// with item collection on while it loads.
template <class F>
int console_job(const char *title, RomfsMessageFunc msg, F &&job) {
    Romfs_SetMessageFunc(msg);
    rfs_console_begin(title);
    int res = rfs_guard([&]() -> int {
        struct Collect {
            ~Collect() { set_item_collection(false); }
        } collect;
        return job();
    });
    Rfs *rfs = rfs_context();
    if (rfs->fp) rfs_close(rfs);
    rfs_console_end();
    return res;
}

int build(Rfs *rfs, const char *project) {
    rfs_cprintf("Project File = %s\n", project);
    clear_file_items();
    set_item_collection(true);
    int res = load_project(rfs, project);
    set_item_collection(false);
    if (res != 0) return res;
    std::free(rfs->cwd);
    rfs->cwd = rfs_strdup("/");
    if ((res = format_project(rfs)) != 0) return res;
    if ((res = read_volume_header(rfs)) != 0 || (res = check_sections(rfs, RFS_ERR_DATA_ERROR)) != 0) return res;
    if ((res = rfs_open(rfs, "r+b")) != 0) return res;
    load_path_macros();
    for (FileItem *item = file_items(); item; item = item->next) {
        if (item->is_dir) {
            res = store_dir_item(rfs, item);
        } else {
            if (resolve_source(item) != 0) {
                rfs_close(rfs);
                return -1;
            }
            res = store_file_item(rfs, item);
        }
        if (res != 0) {
            rfs_dprintf("build error, res=%d\n", res);
            rfs_close(rfs);
            return res;
        }
    }
    rfs_close(rfs);
    return 0;
}

// RomfsUpdate (by_dest false: match the resolved source) and RomfsUpdateFs
// (by_dest true: match the destination), letter case ignored.
int update(Rfs *rfs, const char *project, const char *path, bool by_dest) {
    rfs_cprintf("Project File = %s\n", project);
    clear_file_items();
    set_item_collection(true);
    int res = init_context(rfs, project);
    set_item_collection(false);
    if (res != 0) return res;
    if ((res = rfs_open(rfs, "r+b")) != 0) return res;
    load_path_macros();
    bool matched = false;
    for (FileItem *item = file_items(); item; item = item->next) {
        if (item->is_dir) continue;
        if (resolve_source(item) != 0) {
            rfs_close(rfs);
            return -1;
        }
        if (!ascii_ieq(by_dest ? item->dest : item->src, path)) continue;
        matched = true;
        res = update_item(rfs, item);
        break;
    }
    rfs_close(rfs);
    if (!matched) {
        rfs_errmsg(RFS_ERR_NOT_FOUND, RFS_T_NOT_IN_PROJECT, path);
        return RFS_ERR_NOT_FOUND;
    }
    return res;
}

void free_chain(RfsDirTree *node) {
    while (node) {
        RfsDirTree *next = node->next;
        std::free(node);
        node = next;
    }
}

int no_parent(const RfsDirTree *n) {
    int pdir = static_cast<int>(_get_be_16(n->entry.pdir));
    rfs_errmsg(-1, RFS_T_NO_PARENT, static_cast<int>(n->dirid), n->name, pdir, static_cast<unsigned>(pdir));
    return -1;
}

// Builds the tree from every used slot. Each node hangs under the node of its
// parent's index; a node whose chain of parents does not lead back to the root
// (a damaged entry naming itself or a descendant as parent) fails like a node
// without a parent, so the tree never holds a cycle.
int make_dirtree(Rfs *rfs, RfsDirTree **where) {
    std::vector<RfsDirTree *> nodes;
    std::vector<int> by_index(rfs->entry_count > 0 ? static_cast<std::size_t>(rfs->entry_count) : 0, -1);
    struct Chain {
        RfsDirTree *first = nullptr;
        ~Chain() { free_chain(first); }
    } chain;
    RfsDirTree **tail = &chain.first;
    for (int i = 0; i < rfs->entry_count; ++i) {
        DirEntry e;
        int res = read_entry(rfs, i, &e);
        if (res != 0) {
            if (where) *where = nullptr;
            return res;
        }
        if (_get_be_16(e.flags) == 0) continue;
        RfsDirTree *n = static_cast<RfsDirTree *>(rfs_calloc(sizeof(RfsDirTree)));
        *tail = n;
        tail = &n->next;
        n->dirid = i;
        make_display_name(n->name, &e);
        n->entry = e;
        by_index[static_cast<std::size_t>(i)] = static_cast<int>(nodes.size());
        nodes.push_back(n);
    }
    if (where) *where = nullptr;
    if (nodes.empty()) return -1;

    std::vector<int> parent(nodes.size(), -1);
    for (std::size_t k = 1; k < nodes.size(); ++k) {
        unsigned pdir = _get_be_16(nodes[k]->entry.pdir);
        if (pdir < by_index.size()) parent[k] = by_index[pdir];
        if (parent[k] < 0) return no_parent(nodes[k]);
    }
    // 0: not yet known, 1: on the walk in progress, 2: leads to the root.
    std::vector<char> state(nodes.size(), 0);
    state[0] = 2;
    for (std::size_t k = 1; k < nodes.size(); ++k) {
        std::vector<std::size_t> walk;
        std::size_t j = k;
        while (state[j] == 0) {
            state[j] = 1;
            walk.push_back(j);
            j = static_cast<std::size_t>(parent[j]);
        }
        if (state[j] == 1) return no_parent(nodes[k]);
        for (std::size_t w : walk) state[w] = 2;
    }
    std::vector<RfsDirTree *> last_child(nodes.size(), nullptr);
    for (std::size_t k = 1; k < nodes.size(); ++k) {
        std::size_t p = static_cast<std::size_t>(parent[k]);
        if (last_child[p])
            last_child[p]->sibling = nodes[k];
        else
            nodes[p]->child = nodes[k];
        last_child[p] = nodes[k];
    }
    if (where) *where = chain.first;
    chain.first = nullptr;
    return 0;
}

}  // namespace

extern "C" {

int KDRVRFS_CDECL RomfsBuild(const char *project, RomfsMessageFunc msg) {
    return console_job("Build Status", msg, [&]() -> int { return build(rfs_context(), project); });
}

int KDRVRFS_CDECL RomfsUpdate(const char *project, const char *source, RomfsMessageFunc msg) {
    return console_job("Update Status", msg, [&]() -> int { return update(rfs_context(), project, source, false); });
}

int KDRVRFS_CDECL RomfsUpdateFs(const char *project, const char *diskpath, RomfsMessageFunc msg) {
    return console_job("Update Status", msg, [&]() -> int { return update(rfs_context(), project, diskpath, true); });
}

int KDRVRFS_CDECL Romfs_MakeRfsDirTree(const char *project, RomfsMessageFunc msg, RfsDirTree **root) {
    Romfs_SetMessageFunc(msg);
    Rfs *rfs = nullptr;
    int res = rfs_init(&rfs, project);
    if (res != 0) return res;
    return rfs_make_dirtree(rfs, root);
}

int KDRVRFS_CDECL Romfs_FreeRfsDirTree(RomfsMessageFunc msg, RfsDirTree *root) {
    Romfs_SetMessageFunc(msg);
    return rfs_free_dirtree(root);
}

int KDRVRFS_CDECL rfs_make_dirtree(Rfs *rfs, RfsDirTree **root) {
    return rfs_guard([&]() -> int {
        int res = rfs_open(rfs, "rb");
        if (res != 0) return res;
        res = rfs_guard([&]() -> int { return make_dirtree(rfs, root); });
        rfs_close(rfs);
        return res;
    });
}

int KDRVRFS_CDECL _rfs_make_dirtree(Rfs *rfs, RfsDirTree **root) {
    return rfs_guard([&]() -> int { return make_dirtree(rfs, root); });
}

int KDRVRFS_CDECL rfs_free_dirtree(RfsDirTree *root) {
    free_chain(root);
    return 0;
}

}  // extern "C"
