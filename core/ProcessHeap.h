// The program's heap settings, made once at start.
#pragma once

namespace zq {

// Keeps memory freed at the top of the heap for reuse instead of handing it
// back to the system at once. Work such as an export builds and frees
// documents of megabytes again and again; each time the heap was trimmed,
// every page of the next one had to be faulted in anew, which cost more than
// the work itself. The program keeps a few megabytes more at the most.
void KeepHeapForReuse();

} // namespace zq
