#include "app/qt/memory.h"

#include <QTimer>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void ReturnFreedMemory() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

void ReturnFreedMemoryLater() { QTimer::singleShot(0, [] { ReturnFreedMemory(); }); }

void KeepLargeBlocksApart() {
#if defined(__GLIBC__)
  mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
}
