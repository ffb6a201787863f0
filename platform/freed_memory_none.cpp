// Handing freed memory back to the system: nothing to do with this C library.
#include "platform/freed_memory.h"

void freedMemory::giveBack() {}
