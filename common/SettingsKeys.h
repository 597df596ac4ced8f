#pragma once

// Keys of the settings file, as they are stored.
namespace moorline {

inline constexpr const char* kShowEnableAutoSwitch = "ShowEnableAutoSwitch";
inline constexpr const char* kShowEnableMacClone = "ShowEnableMacClone";
inline constexpr const char* kUserDefaultsKeyShowExit = "kUserDefaultsKeyShowExit";
inline constexpr const char* kEnableAutoSwitch = "EnableAutoSwitch";
inline constexpr const char* kEnableMacClone = "EnableMacClone";
inline constexpr const char* kLogHost = "LogHost";
inline constexpr const char* kLogServerPort = "LogServerPort";
inline constexpr const char* kAutoUploadLog = "AutoUploadLog";
inline constexpr const char* kUserDefaultsKeyIsUpgradeEnable = "kUserDefaultsKeyIsUpgradeEnable";
inline constexpr const char* kUserDefaultsKeyIsAppLaunched = "kUserDefaultsKeyIsAppLaunched";
inline constexpr const char* kUserDefaultsKeyIsDockExists = "kUserDefaultsKeyIsDockExists";

} // namespace moorline
