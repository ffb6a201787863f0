// Where the program paints its windows itself: no direct filling.
#include "platform/direct_fill.h"

std::unique_ptr<DirectFill> DirectFill::forDisplay() {
    return nullptr;
}
