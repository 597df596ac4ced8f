#pragma once

namespace moorline {

class MLInstallPaths;
class MLVersionManager;
class NotificationCenter;
class Workspace;

// What the about window needs for updates: the version manager (its network client and
// reachability), the application's own notification center, and the workspace that hands a
// downloaded package to the desktop's installer.
struct UpdateEnvironment {
    MLVersionManager& versionManager;
    NotificationCenter& localCenter;
    Workspace& workspace;
    const MLInstallPaths& installPaths;
};

} // namespace moorline
