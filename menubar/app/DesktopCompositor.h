#pragma once

struct xcb_connection_t;

namespace moorline {

// Whether the desktop composites windows, so that a translucent window background shows what
// lies behind it. Without a compositor an X server shows the transparent parts black, and a
// rounded window needs a shape (a window mask) instead. Wayland always composites; so does the
// offscreen platform, whose grabs keep the transparency.
class DesktopCompositor {
public:
    // For the running application's display.
    static bool running();
    // Whether some client owns the compositing manager selection (_NET_WM_CM_Sn) of one of the
    // X server's screens.
    static bool runningOn(xcb_connection_t* connection);
};

} // namespace moorline
