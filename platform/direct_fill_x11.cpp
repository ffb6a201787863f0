// Direct filling on X11: the shapes are filled by the X server, through Qt's connection to it.
#include "platform/direct_fill.h"

#include <QGuiApplication>
#include <cstdlib>
#include <xcb/xcb.h>

namespace {

class X11Fill final : public DirectFill {
public:
    // The connection is Qt's; this object only borrows it and never closes it.
    explicit X11Fill(xcb_connection_t *connection)
        : m_connection(connection) {}

    // A graphics context exists only once begin() has run at least once.
    ~X11Fill() override {
        if (m_gc)
            xcb_free_gc(m_connection, m_gc);
    }

    void begin(WId window, const QList<QRect> &clip) override {
        m_window = static_cast<xcb_window_t>(window);
        // The graphics context is created on the first begin(), using that window as its drawable.
        // Later windows reuse it, so every window must share that window's screen and depth.
        if (!m_gc) {
            m_gc = xcb_generate_id(m_connection);
            xcb_create_gc(m_connection, m_gc, m_window, 0, nullptr);
        }
        const QList<xcb_rectangle_t> rects = toX11(clip);
        // Each begin() replaces the previous clip. Origin 0,0 makes the rectangles window
        // coordinates, and unsorted ordering accepts them in any order.
        xcb_set_clip_rectangles(m_connection, XCB_CLIP_ORDERING_UNSORTED, m_gc, 0, 0, rects.size(),
                                rects.constData());
    }

    void setColour(const QColor &colour) override {
        // A 0xRRGGBB pixel, as the true-colour screens of 24 bits that forDisplay() accepts
        // take them.
        const quint32 pixel = colour.rgb() & 0xFFFFFF;
        // This needs an earlier begin(); before that m_gc is 0.
        xcb_change_gc(m_connection, m_gc, XCB_GC_FOREGROUND, &pixel);
    }

    void fillRects(const QList<QRect> &rects) override {
        const QList<xcb_rectangle_t> x11 = toX11(rects);
        xcb_poly_fill_rectangle(m_connection, m_window, m_gc, x11.size(), x11.constData());
    }

    void fillConvexPolygon(const QPolygon &polygon) override {
        QList<xcb_point_t> points;
        // X points are 16-bit, so coordinates beyond that range are truncated by the cast.
        for (const QPoint &p : polygon)
            points.append({static_cast<qint16>(p.x()), static_cast<qint16>(p.y())});
        xcb_fill_poly(m_connection, m_window, m_gc, XCB_POLY_SHAPE_CONVEX, XCB_COORD_MODE_ORIGIN,
                      points.size(), points.constData());
    }

    void fillEllipse(const QRect &bounds) override {
        // Arc angles are in 64ths of a degree, so 360 × 64 = 23040 sweeps the full ellipse.
        const xcb_arc_t arc{static_cast<qint16>(bounds.x()),
                            static_cast<qint16>(bounds.y()),
                            static_cast<quint16>(bounds.width()),
                            static_cast<quint16>(bounds.height()),
                            0,
                            360 * 64};
        xcb_poly_fill_arc(m_connection, m_window, m_gc, 1, &arc);
    }

    // Requests sit in xcb's buffer until this flush sends them.
    void end() override { xcb_flush(m_connection); }

    void waitUntilDrawn() override {
        // The server answers requests in order: its reply to this one comes after the fills.
        std::free(
            xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }

private:
    static QList<xcb_rectangle_t> toX11(const QList<QRect> &rects) {
        QList<xcb_rectangle_t> x11;
        for (const QRect &r : rects)
            x11.append({static_cast<qint16>(r.x()), static_cast<qint16>(r.y()),
                        static_cast<quint16>(r.width()), static_cast<quint16>(r.height())});
        return x11;
    }

    xcb_connection_t *m_connection;
    xcb_window_t m_window = 0;
    xcb_gcontext_t m_gc = 0;
};

} // namespace

std::unique_ptr<DirectFill> DirectFill::forDisplay() {
    auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    // Any other platform, or one without an X connection, gets no filler.
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !x11 || !x11->connection())
        return nullptr;
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(x11->connection())).data;
    // Screens shallower than 24 bits are refused, because setColour() writes 24-bit 0xRRGGBB
    // pixels.
    if (!screen || screen->root_depth < 24)
        return nullptr;
    return std::make_unique<X11Fill>(x11->connection());
}
