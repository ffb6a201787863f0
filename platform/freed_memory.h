// Handing memory the program has freed back to the system, where the C library keeps it
// otherwise (glibc keeps freed heap pages of each thread for later).
#pragma once

namespace freedMemory {
// Gives back what it can; does nothing where the system takes freed memory back by itself.
void giveBack();
} // namespace freedMemory
