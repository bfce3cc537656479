// Fuzz target: the project-file loader, and what the build does with its
// results (attribute letters, directory macros, source paths).
#include "internal.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size) {
    clear_file_items();
    set_item_collection(true);
    Rfs *rfs = rfs_context();
    int rc = rfs_guard([&] { return load_project_text(rfs, reinterpret_cast<const char *>(data), size); });
    if (rc == 0) {
        rfs_guard([] {
            load_path_macros();
            for (FileItem *item = file_items(); item; item = item->next) {
                parse_attr(item);
                if (!item->is_dir) resolve_source(item);
            }
            return 0;
        });
    }
    return 0;
}
