#include "menubar/app/DesktopCompositor.h"

#include <QGuiApplication>

#include <cstdlib>
#include <memory>
#include <string>
#include <xcb/xcb.h>

namespace moorline {

namespace {

template <class Reply> using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

bool selectionOwned(xcb_connection_t* connection, const std::string& selection) {
    const ReplyPtr<xcb_intern_atom_reply_t> atom(
        xcb_intern_atom_reply(connection,
                              xcb_intern_atom(connection, 0,
                                              static_cast<std::uint16_t>(selection.size()),
                                              selection.c_str()),
                              nullptr),
        &std::free);
    if (!atom)
        return false;
    const ReplyPtr<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom),
                                      nullptr),
        &std::free);
    return owner && owner->owner != XCB_NONE;
}

} // namespace

bool DesktopCompositor::running() {
    auto* application = qGuiApp;
    if (!application)
        return true;
    if (const auto* x11 = application->nativeInterface<QNativeInterface::QX11Application>())
        return runningOn(x11->connection());
    return true;
}

bool DesktopCompositor::runningOn(xcb_connection_t* connection) {
    if (!connection || xcb_connection_has_error(connection))
        return true; // nothing to tell: keep the translucent corners
    const int screens = xcb_setup_roots_length(xcb_get_setup(connection));
    for (int screen = 0; screen < screens; ++screen)
        if (selectionOwned(connection, "_NET_WM_CM_S" + std::to_string(screen)))
            return true;
    return false;
}

} // namespace moorline
