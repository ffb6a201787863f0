// Offering the clipboard to the desktop's clipboard manager as the program ends.
#include "paste/hand_over.h"

#include "platform/clipboard_manager.h"

#include <QClipboard>
#include <QGuiApplication>

namespace paste {

void handOverClipboard() {
    const QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard->ownsClipboard() && !clipboard->ownsSelection())
        return;
    clipboardManager::handOver(HandOverWaitMs);
}

} // namespace paste
