// The rounded windows without a compositor: the X server is asked whether one runs, and the
// window is shaped by a mask of its outline when none does.
#include "menubar/app/DesktopCompositor.h"
#include "menubar/app/MLWindow.h"
#include "tests/support/PrivateXServer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <xcb/xcb.h>

namespace moorline {
namespace {

struct Disconnect {
    void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};
using Connection = std::unique_ptr<xcb_connection_t, Disconnect>;

Connection connectTo(const std::string& display) {
    return Connection(xcb_connect(display.c_str(), nullptr));
}

// Another client takes the compositing manager selection of screen 0, as a compositor does.
void actAsCompositor(xcb_connection_t* connection) {
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_window_t window = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    const std::string name = "_NET_WM_CM_S0";
    auto* atom = xcb_intern_atom_reply(
        connection,
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.c_str()),
        nullptr);
    ASSERT_TRUE(atom);
    xcb_set_selection_owner(connection, window, atom->atom, XCB_CURRENT_TIME);
    std::free(atom);
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

TEST(DesktopCompositor, TheXServerSaysWhetherACompositorRuns) {
    test::PrivateXServer server;
    if (!server.started())
        GTEST_SKIP() << "no X server for the test (Debian package xvfb): " << server.error();
    const auto client = connectTo(server.display());
    ASSERT_FALSE(xcb_connection_has_error(client.get()));
    EXPECT_FALSE(DesktopCompositor::runningOn(client.get()));

    const auto compositor = connectTo(server.display());
    actAsCompositor(compositor.get());
    EXPECT_TRUE(DesktopCompositor::runningOn(client.get()));
}

TEST(MLWindow, WithoutACompositorTheOutlineIsTheWindowsMask) {
    MLWindow window;
    window.resize(200, 100);
    window.show();
    EXPECT_FALSE(window.cornersMasked()) << "the offscreen platform keeps transparency";
    EXPECT_TRUE(window.mask().isEmpty());

    window.setCornersMasked(true);
    const QRegion mask = window.mask();
    for (const QPoint inside : {QPoint(100, 50), QPoint(100, 0), QPoint(0, 50), QPoint(199, 50)})
        EXPECT_TRUE(mask.contains(inside)) << inside.x() << "," << inside.y();
    for (const QPoint corner : {QPoint(0, 0), QPoint(199, 0), QPoint(0, 99), QPoint(199, 99)})
        EXPECT_FALSE(mask.contains(corner)) << corner.x() << "," << corner.y();

    // The mask follows the size.
    window.resize(300, 100);
    EXPECT_TRUE(window.mask().contains(QPoint(250, 50)));
    EXPECT_FALSE(window.mask().contains(QPoint(299, 0)));

    window.setCornersMasked(false);
    EXPECT_TRUE(window.mask().isEmpty());
}

} // namespace
} // namespace moorline
