// Handing freed memory back to the system: glibc's malloc_trim.
#include "platform/freed_memory.h"

#include <malloc.h>

void freedMemory::giveBack() {
    malloc_trim(0);
}
