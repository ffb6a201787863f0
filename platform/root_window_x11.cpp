// Reading what the desktop announces on the first screen's root window, through the X server.
#include "platform/root_window.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <cstdlib>
#include <xcb/xcb.h>

namespace rootWindow {
namespace {

// The accessibility bus the desktop announces on the first screen's root window, if any.
QByteArray announcedBus(xcb_connection_t *connection) {
    static const char Name[] = "AT_SPI_BUS";
    xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, true, sizeof Name - 1, Name), nullptr);
    QByteArray address;
    if (atom && atom->atom != XCB_ATOM_NONE) {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        xcb_get_property_reply_t *property = xcb_get_property_reply(
            connection,
            xcb_get_property(connection, false, root, atom->atom, XCB_ATOM_STRING, 0, 128),
            nullptr);
        if (property && property->format == 8)
            address = QByteArray(static_cast<const char *>(xcb_get_property_value(property)),
                                 xcb_get_property_value_length(property));
        std::free(property);
    }
    std::free(atom);
    return address;
}

} // namespace

QByteArray announcedAccessibilityBus() {
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return {};
    return announcedBus(x11->connection());
}

} // namespace rootWindow
