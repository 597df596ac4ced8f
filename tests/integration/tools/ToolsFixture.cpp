/*
 * Gives the tool tests a bus listener, a way to start the programs and access to the files they
 * share. SetUp subscribes before a test starts a tool, so no post is missed; the observer collects
 * posts in received_, and posts() hands them over and empties it. Settings are read from and
 * written to disk directly, apart from the tools under test.
 */
#include "tests/integration/tools/ToolsFixture.h"

#include "common/ConfigReader.h"
#include "common/ConfigWriter.h"
#include "common/NotificationNames.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace moorline::test {

void ToolsFixture::SetUp() {
    // A failed ASSERT here keeps the test body from running, so the tests can use listener_
    // without checking it.
    ASSERT_TRUE(bus_.started()) << bus_.error();
    std::string error;
    listener_ = DbusNotificationCenter::connectSystemBus(&error);
    ASSERT_TRUE(listener_) << error;
    listener_->addObserver(kMLNotificationNameDidChangedMainMenuOption,
                           [this](const Notification& n) { received_.push_back(n); });
}

ProgramResult ToolsFixture::run(const std::string& program,
                                const std::vector<std::string>& arguments,
                                std::optional<unsigned> asUid) {
    const std::string path = std::string(MOORLINE_BIN_DIR) + "/" + program;
    const std::map<std::string, std::optional<std::string>> environment{
        {"MOORLINE_ROOT", root_.path()}};
    if (!asUid)
        return runProgram(path, arguments, environment);
    const std::string id = std::to_string(*asUid);
    // The number serves as both user and group id, and the supplementary groups are dropped so
    // that none of root's remain. What follows "--" is the program and its own arguments, which
    // setpriv must not take for options.
    std::vector<std::string> wrapped{"--reuid=" + id, "--regid=" + id, "--clear-groups", "--",
                                     path};
    wrapped.insert(wrapped.end(), arguments.begin(), arguments.end());
    return runProgram("setpriv", wrapped, environment);
}

std::vector<Notification> ToolsFixture::posts() {
    // The tools finish their own round trip to the bus before exiting, so once ours returns
    // every post they made is queued for us.
    std::string error;
    EXPECT_TRUE(listener_->flush(&error)) << error;
    // Delivers the queued posts to the observer from SetUp, which fills received_.
    listener_->process();
    // Leaves received_ empty, so the next call returns just what came later.
    return std::exchange(received_, {});
}

std::string ToolsFixture::settingsPath() const {
    return root_ / "var/lib/moorline/configuation.plist";
}

std::optional<Json> ToolsFixture::settings() const {
    return ConfigReader(settingsPath()).readPlist();
}

std::string ToolsFixture::settingsBytes() const {
    std::ifstream in(settingsPath(), std::ios::binary);
    std::ostringstream bytes;
    // If the file cannot be opened nothing is inserted, and the result is an empty string.
    bytes << in.rdbuf();
    return bytes.str();
}

void ToolsFixture::writeSettings(const Json& settings) const {
    // Tests may have removed the tree or not yet run a tool that makes it, so the directories are
    // created first.
    std::filesystem::create_directories(std::filesystem::path(settingsPath()).parent_path());
    ASSERT_TRUE(ConfigWriter(settingsPath()).writeAsPlist(settings));
}

std::string ToolsFixture::writeSetup(const std::string& text, unsigned mode) const {
    const std::string path = root_.writeFile("tmp/setup.ini", text);
    ::chmod(path.c_str(), mode);
    return path;
}

std::string ToolsFixture::usageText() {
    return "usage: Moorline_Controller -IsAutoSwitchEnabled [true/false] -IsMacCloneEnabled "
           "[true/false]\n"
           "-IsAutoSwitchEnabled enable/disable auto switch\n"
           "-IsMacCloneEnabled enable/disable clone mac\n";
}

Notification ToolsFixture::changed() {
    return {kMLNotificationNameDidChangedMainMenuOption, {}, {}};
}

} // namespace moorline::test
