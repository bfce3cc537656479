// A global operator new that can be made to fail once: the name record
// array's growth is the one allocation of naming that does not go through the
// table allocator. Kept apart so that no caller sees new and delete inlined.
#include <cstdlib>
#include <new>

#include "edit_support.h"

bool fail_next_new = false;

void *operator new(std::size_t n) {
  if (fail_next_new) {
    fail_next_new = false;
    throw std::bad_alloc();
  }
  if (void *p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void *p) noexcept { std::free(p); }
void operator delete(void *p, std::size_t) noexcept { std::free(p); }
