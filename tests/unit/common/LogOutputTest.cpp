#include "common/LogOutput.h"
#include "common/JournalStream.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace moorline;

namespace {

// A pipe whose read end gives back everything written to the write end.
struct Pipe {
    int fds[2] = {-1, -1};
    Pipe() { EXPECT_EQ(::pipe2(fds, O_CLOEXEC | O_NONBLOCK), 0); }
    ~Pipe() {
        ::close(fds[0]);
        ::close(fds[1]);
    }
    std::string drain() const {
        std::string text;
        char buffer[512];
        ssize_t n;
        while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0)
            text.append(buffer, static_cast<size_t>(n));
        return text;
    }
};

} // namespace

TEST(JournalStream, NamesOnlyItsOwnDeviceAndInode) {
    struct Case {
        const char* value;
        bool matches;
    } cases[] = {
        {"2049:1234", true},   {"2049:1235", false},  {"2050:1234", false},
        {"2049:", false},      {":1234", false},      {"2049", false},
        {"2049:1234x", false}, {"+2049:1234", false}, {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(JournalStream::matches(c.value, 2049, 1234), c.matches) << c.value;
}

TEST(JournalStream, EveryLineOfAMessageCarriesThePriority) {
    EXPECT_EQ(JournalStream::prefixed(LogPriority::Error, "[Alert] gone"), "<3>[Alert] gone");
    EXPECT_EQ(JournalStream::prefixed(LogPriority::Info, "a\nb"), "<6>a\n<6>b");
    EXPECT_EQ(JournalStream::prefixed(LogPriority::Debug, ""), "<7>");
}

TEST(LogOutput, PrefixesOnlyForTheJournalAndKeepsTheLastFault) {
    Pipe journal, terminal;
    LogOutput toJournal(journal.fds[1], true);
    LogOutput toTerminal(terminal.fds[1], false);
    for (LogOutput* output : {&toJournal, &toTerminal}) {
        output->writeLine(LogPriority::Warning, "[Warn] disk full");
        output->writeLine(LogPriority::Info, "Dock recognised");
        output->writeLine(LogPriority::Debug, "[Debug] tick");
    }
    EXPECT_EQ(journal.drain(), "<4>[Warn] disk full\n<6>Dock recognised\n<7>[Debug] tick\n");
    EXPECT_EQ(terminal.drain(), "[Warn] disk full\nDock recognised\n[Debug] tick\n");
    ASSERT_TRUE(toJournal.lastFault());
    EXPECT_EQ(toJournal.lastFault()->line, "[Warn] disk full") << "later lines are no faults";

    LogOutput quiet(terminal.fds[1], false);
    quiet.writeLine(LogPriority::Info, "started");
    EXPECT_FALSE(quiet.lastFault());
}

TEST(JournalStream, AFileIsTheJournalWhenTheVariableNamesIt) {
    char path[] = "/tmp/moorline-journal-XXXXXX";
    const int fd = ::mkstemp(path);
    ASSERT_GE(fd, 0);
    struct stat status {};
    ASSERT_EQ(::fstat(fd, &status), 0);
    const std::string own = std::to_string(status.st_dev) + ":" + std::to_string(status.st_ino);
    ::setenv("JOURNAL_STREAM", own.c_str(), 1);
    EXPECT_TRUE(JournalStream::isJournal(fd));
    ::setenv("JOURNAL_STREAM", (own + "0").c_str(), 1);
    EXPECT_FALSE(JournalStream::isJournal(fd));
    ::unsetenv("JOURNAL_STREAM");
    EXPECT_FALSE(JournalStream::isJournal(fd));
    ::close(fd);
    ::unlink(path);
}
