// Where the program speaks no selection protocol of its own: Qt's clipboard is read instead.
#include "platform/selection_reader.h"

namespace selectionReader {

bool request(QClipboard::Mode, QObject *, int, const std::function<void(const QString &)> &) {
    return false;
}

} // namespace selectionReader
