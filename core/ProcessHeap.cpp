// The program's heap settings (glibc's allocator).
#include "core/ProcessHeap.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace zq {

void KeepHeapForReuse()
{
#if defined(__GLIBC__)
    // Room left above the top of the heap when it grows and when it is
    // trimmed: what one large export uses and frees stays in place.
    constexpr int TopPad = 8 * 1024 * 1024;
    mallopt(M_TOP_PAD, TopPad);
#endif
}

} // namespace zq
