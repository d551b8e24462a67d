// The host logger stand-in: a singleton only while a host has made one, and
// listeners that receive exactly what was logged.

#include <meshcsg/LogManager.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

struct Recorder : LogListener {
    struct Entry {
        std::string text;
        int level;
        bool flag;
    };
    std::vector<Entry> entries;
    void messageLogged(const std::string& text, int level, bool flag) override
    {
        entries.push_back({text, level, flag});
    }
};

TEST(LogManager, NoSingletonUntilAHostCreatesOne)
{
    EXPECT_EQ(LogManager::getSingletonPtr(), nullptr);
    {
        LogManager log;
        EXPECT_EQ(LogManager::getSingletonPtr(), &log);
        EXPECT_EQ(&LogManager::getSingleton(), &log);
        LogManager second;
        EXPECT_EQ(LogManager::getSingletonPtr(), &log) << "the first manager stays the singleton";
    }
    EXPECT_EQ(LogManager::getSingletonPtr(), nullptr);
}

TEST(LogManager, ListenerReceivesExactBytesLevelAndFlag)
{
    LogManager log;
    Recorder rec;
    log.addListener(&rec);
    log.addListener(&rec);  // attached once only
    // GBK bytes of a Chinese text, with an embedded zero byte kept as given.
    const std::string gbk("\xBA\xAF\xCA\xFD\x00\x41", 6);
    log.logMessage(gbk, 2, false);
    log.logMessage("plain", 3, true);
    ASSERT_EQ(rec.entries.size(), 2u);
    EXPECT_EQ(rec.entries[0].text, gbk);
    EXPECT_EQ(rec.entries[0].level, 2);
    EXPECT_FALSE(rec.entries[0].flag);
    EXPECT_EQ(rec.entries[1].text, "plain");
    EXPECT_EQ(rec.entries[1].level, 3);
    EXPECT_TRUE(rec.entries[1].flag);

    log.removeListener(&rec);
    log.logMessage("unheard", 2, false);
    EXPECT_EQ(rec.entries.size(), 2u);
}

TEST(LogManager, LoggingWithoutListenersDoesNothing)
{
    LogManager log;
    log.logMessage("nobody listens", 2, false);
    log.addListener(nullptr);
    log.logMessage("still nobody", 2, false);
    SUCCEED();
}

}  // namespace
