// Offering the clipboard to the desktop's clipboard manager as the program ends, through the X
// server.
#include "platform/clipboard_manager.h"
#include "platform/x11_atom.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QClipboard>
#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>
#include <QtGui/qguiapplication_platform.h>
#include <cstdlib>
#include <cstring>

namespace clipboardManager {
namespace {

// Ends the wait when the manager says it is done with the request of one window.
class ManagerDone final : public QAbstractNativeEventFilter {
public:
    ManagerDone(xcb_window_t requestor, QEventLoop &loop)
        : m_requestor(requestor)
        , m_loop(loop) {}

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        if ((event->response_type & 0x7f) != XCB_SELECTION_NOTIFY ||
            reinterpret_cast<const xcb_selection_notify_event_t *>(event)->requestor != m_requestor)
            return false;
        m_loop.quit();
        return true;
    }

private:
    xcb_window_t m_requestor;
    QEventLoop &m_loop;
};

// The ICCCM's clipboard manager protocol: SAVE_TARGETS asked of the manager's selection; the
// manager then asks the clipboard's holder (Qt, in the event loop) for its contents, and
// answers the request once it has them.
void offerToManager(xcb_connection_t *connection, int waitMs) {
    const xcb_atom_t manager = x11Atom::intern(connection, "CLIPBOARD_MANAGER");
    xcb_get_selection_owner_reply_t *owner = xcb_get_selection_owner_reply(
        connection, xcb_get_selection_owner(connection, manager), nullptr);
    const bool managed = owner && owner->owner != XCB_WINDOW_NONE;
    std::free(owner);
    if (!managed)
        return;
    const xcb_window_t requestor = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, requestor,
                      xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_convert_selection(connection, requestor, manager,
                          x11Atom::intern(connection, "SAVE_TARGETS"),
                          x11Atom::intern(connection, "ORVEX_HAND_OVER"), XCB_CURRENT_TIME);
    xcb_flush(connection);
    QEventLoop loop;
    ManagerDone done(requestor, loop);
    QCoreApplication::instance()->installNativeEventFilter(&done);
    QTimer::singleShot(waitMs, &loop, &QEventLoop::quit);
    loop.exec();
    QCoreApplication::instance()->removeNativeEventFilter(&done);
    xcb_destroy_window(connection, requestor);
    xcb_flush(connection);
}

} // namespace

void handOver(int waitMs) {
    QClipboard *clipboard = QGuiApplication::clipboard();
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (clipboard->ownsClipboard() && x11 && x11->connection())
        offerToManager(x11->connection(), waitMs);
    // A manager that took the contents holds the clipboard now; what is still the program's goes
    // with it.
    if (clipboard->ownsClipboard())
        clipboard->clear(QClipboard::Clipboard);
    if (clipboard->ownsSelection())
        clipboard->clear(QClipboard::Selection);
}

} // namespace clipboardManager
