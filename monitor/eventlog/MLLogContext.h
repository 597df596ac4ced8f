#pragma once

#include <functional>
#include <mutex>
#include <string>

namespace moorline {

class SystemInfo;

// Where event records learn the facts they compute when asked: the computer's name, the
// console user and the operating system. The monitor installs the console-user source of its
// user manager; tests and the simulator install a fake system information source.
class MLLogContext {
public:
    using UserNameSource = std::function<std::string()>;

    // Starts with the Linux system information and no console user.
    static MLLogContext& sharedInstance();

    // The source must outlive its use here.
    void setSystemInfo(const SystemInfo& info);
    void setUserNameSource(UserNameSource source);

    std::string computerName() const;          // "" when the system has none
    std::string userName() const;              // "" when there is no console user
    std::string operatingSystemString() const; // "" when unknown

private:
    MLLogContext();

    mutable std::mutex mutex_;
    const SystemInfo* systemInfo_;
    UserNameSource userName_;
};

} // namespace moorline
