// Reading the clipboard's text through the X server's selection protocol, answered as events.
#include "platform/selection_reader.h"
#include "platform/x11_atom.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QtGui/qguiapplication_platform.h>
#include <cstdlib>
#include <cstring>
#include <list>
#include <utility>

namespace selectionReader {
namespace {

// Tells the asker the text, unless it has gone in the meantime.
void deliver(const QPointer<QObject> &context, const std::function<void(const QString &)> &done,
             const QString &text) {
    if (context)
        done(text);
}

// Asks holders of the clipboard for its text with SelectionNotify answers read as they come
// among the other events of Qt's connection. Each request has a window of its own: an answer
// that comes after the request was given up is addressed to a window that is gone, and is
// never taken for the answer to a later request.
class X11Reader final : public QObject, public QAbstractNativeEventFilter {
public:
    explicit X11Reader(xcb_connection_t *connection)
        : QObject(QCoreApplication::instance())
        , m_connection(connection)
        , m_root(xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root)
        , m_clipboard(x11Atom::intern(connection, "CLIPBOARD"))
        , m_utf8(x11Atom::intern(connection, "UTF8_STRING"))
        , m_property(x11Atom::intern(connection, "ORVEX_PASTE")) {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    X11Reader(const X11Reader &) = delete;
    X11Reader &operator=(const X11Reader &) = delete;
    // Goes with the application object, after the X connection has closed: requests still
    // waiting are dropped without a word to the X server, and the filter leaves the event
    // dispatcher by itself.
    ~X11Reader() override = default;

    void request(QClipboard::Mode mode, QObject *context, int waitMs,
                 const std::function<void(const QString &)> &done) {
        Request &request = m_requests.emplace_back();
        request.window = xcb_generate_id(m_connection);
        request.selection =
            mode == QClipboard::Selection ? xcb_atom_t(XCB_ATOM_PRIMARY) : m_clipboard;
        request.context = context;
        request.done = done;
        request.serial = ++m_serial;
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, request.window, m_root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        convert(request, m_utf8);
        QTimer::singleShot(waitMs, this, [this, serial = request.serial] {
            for (auto it = m_requests.begin(); it != m_requests.end(); ++it)
                if (it->serial == serial)
                    return finish(it, QString(), true);
        });
    }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        if ((event->response_type & 0x7f) != XCB_SELECTION_NOTIFY)
            return false;
        const auto *notify = reinterpret_cast<const xcb_selection_notify_event_t *>(event);
        const auto request = find(notify->requestor);
        if (request == m_requests.end())
            return false;
        if (notify->property == XCB_ATOM_NONE) {
            // Refused: a holder that has no UTF-8 may still have Latin-1 text.
            if (request->target == m_utf8)
                convert(*request, XCB_ATOM_STRING);
            else
                finish(request, QString(), true);
            return true;
        }
        finish(request, readText(*request), true);
        return true;
    }

private:
    struct Request {
        xcb_window_t window = XCB_WINDOW_NONE;
        xcb_atom_t selection = XCB_ATOM_NONE;
        xcb_atom_t target = XCB_ATOM_NONE;
        QPointer<QObject> context;
        std::function<void(const QString &)> done;
        quint64 serial = 0;
    };
    using Requests = std::list<Request>;

    Requests::iterator find(xcb_window_t window) {
        for (auto it = m_requests.begin(); it != m_requests.end(); ++it)
            if (it->window == window)
                return it;
        return m_requests.end();
    }

    void convert(Request &request, xcb_atom_t target) {
        request.target = target;
        xcb_convert_selection(m_connection, request.window, request.selection, target, m_property,
                              XCB_CURRENT_TIME);
        xcb_flush(m_connection);
    }

    // The answer lies in the request window's property; the X server gives it at once. A holder
    // that sends large texts piece by piece (INCR) is not followed: a count box takes a number.
    QString readText(const Request &request) {
        constexpr uint32_t LongestRead = 1 << 18; // in 32-bit units: 1 MiB
        const xcb_get_property_cookie_t cookie =
            xcb_get_property(m_connection, true, request.window, m_property,
                             XCB_GET_PROPERTY_TYPE_ANY, 0, LongestRead);
        xcb_get_property_reply_t *reply = xcb_get_property_reply(m_connection, cookie, nullptr);
        QString text;
        if (reply && reply->format == 8 &&
            (reply->type == m_utf8 || reply->type == XCB_ATOM_STRING)) {
            const auto *bytes = static_cast<const char *>(xcb_get_property_value(reply));
            const int length = xcb_get_property_value_length(reply);
            text = reply->type == m_utf8 ? QString::fromUtf8(bytes, length)
                                         : QString::fromLatin1(bytes, length);
        }
        std::free(reply);
        return text;
    }

    void finish(Requests::iterator request, const QString &text, bool tell) {
        if (request == m_requests.end())
            return;
        xcb_destroy_window(m_connection, request->window);
        xcb_flush(m_connection);
        const QPointer<QObject> context = request->context;
        const std::function<void(const QString &)> done = std::move(request->done);
        m_requests.erase(request);
        if (tell)
            deliver(context, done, text);
    }

    xcb_connection_t *m_connection;
    xcb_window_t m_root;
    xcb_atom_t m_clipboard;
    xcb_atom_t m_utf8;
    xcb_atom_t m_property;
    Requests m_requests;
    quint64 m_serial = 0;
};

X11Reader *x11Reader() {
    static QPointer<X11Reader> reader;
    if (!reader) {
        const auto *x11 =
            qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        if (x11 && x11->connection())
            reader = new X11Reader(x11->connection());
    }
    return reader;
}

} // namespace

bool request(QClipboard::Mode mode, QObject *context, int waitMs,
             const std::function<void(const QString &)> &done) {
    X11Reader *reader = x11Reader();
    if (!reader)
        return false;
    reader->request(mode, context, waitMs, done);
    return true;
}

} // namespace selectionReader
