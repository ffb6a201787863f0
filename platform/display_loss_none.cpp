// Where the program talks to no X server: the display's loss is Qt's alone to tell.
#include "platform/display_loss.h"

namespace displayLoss {
void sayWhenLost() {}
} // namespace displayLoss
