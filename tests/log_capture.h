#pragma once

// A LogManager with a listener that records every message, for tests that
// check what the geometry and the splitter report. Texts are compared as the
// GBK bytes the library hands to the host's logger.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <meshcsg/LogManager.h>

#include "mesh/log.h"

struct LoggedMessage {
    std::string text;
    int level;
    bool flag;
};

class RecordingListener : public LogListener {
public:
    std::vector<LoggedMessage> messages;
    void messageLogged(const std::string& text, int level, bool flag) override
    {
        messages.push_back({text, level, flag});
    }
};

// Fixture base: a fresh logger per test with a recording listener.
class LogCaptureTest : public ::testing::Test {
protected:
    void SetUp() override { mLog.addListener(&mListener); }
    void TearDown() override { mLog.removeListener(&mListener); }

    const std::vector<LoggedMessage>& Messages() const { return mListener.messages; }
    void ClearMessages() { mListener.messages.clear(); }

    // How often the UTF-8 text was logged (as GBK, level 2, flag false).
    int Count(const char* utf8) const
    {
        const std::string gbk = Utf8ToGbk(utf8);
        return static_cast<int>(std::count_if(mListener.messages.begin(), mListener.messages.end(),
                                              [&](const LoggedMessage& m) {
                                                  return m.text == gbk && m.level == 2 && !m.flag;
                                              }));
    }
    // Exactly these texts, in this order.
    void ExpectMessages(const std::vector<const char*>& utf8) const
    {
        ASSERT_EQ(mListener.messages.size(), utf8.size());
        for (size_t i = 0; i < utf8.size(); ++i) {
            EXPECT_EQ(mListener.messages[i].text, Utf8ToGbk(utf8[i])) << "message " << i;
            EXPECT_EQ(mListener.messages[i].level, 2);
            EXPECT_FALSE(mListener.messages[i].flag);
        }
    }

private:
    LogManager mLog;
    RecordingListener mListener;
};
