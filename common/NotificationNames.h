#pragma once

// Notification names, identical in every program of the suite.
namespace moorline {

// Between programs.
inline constexpr const char* kMLNotificationNameDidChangedMainMenuOption =
    "kMLNotificationNameDidChangedMainMenuOption";
inline constexpr const char* kMLNotificationNameDidUpdatePatch = "kMLNotificationNameDidUpdatePatch";
inline constexpr const char* kMLNotificationNameWillNeedExit = "kMLNotificationNameWillNeedExit";

// Inside the monitor process, posted once per active tick in this order.
inline constexpr const char* kMLNotificationNameRefreshing = "kMLNotificationNameRefreshing";
inline constexpr const char* kMLNotificationNameWriteLog = "kMLNotificationNameWriteLog";
inline constexpr const char* kMLNotificationNameSocket = "kMLNotificationNameSocket";

// Inside the tray application.
inline constexpr const char* kMLNotificationNameDidGetOnlineVersion =
    "kMLNotificationNameDidGetOnlineVersion";

// The object with which the monitor marks its own settings-change posts.
inline constexpr const char* kMLNotificationObjectBusProbeController = "BusProbeController";

} // namespace moorline
