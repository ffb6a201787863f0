// An X atom by name, for the files of platform/ that talk to the X server themselves.
#pragma once

#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

namespace x11Atom {

// A round trip to the X server, which answers at once.
inline xcb_atom_t intern(xcb_connection_t *connection, const char *name) {
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, false, static_cast<uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

} // namespace x11Atom
