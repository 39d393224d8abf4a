// What the setup dialog learns from the recorder's "/config.txt".

#include <gtest/gtest.h>

#include <string>

#include "nvr/core/recorder_facts.h"

namespace recorder_facts_test {

// Feeds configuration texts to ReadRecorderFacts and compares the result field by field with the
// facts expected. Facts builds the expected value from eight numbers, so a row reads as the
// defaults with the changed ones standing out. The rows cover line breaks, letter case, numbers
// out of range and option words.
struct FactsCase {
    const char* name;
    std::string config;
    nvr::RecorderFacts want;
};

// Arguments follow the order of the fields set below, and being plain ints they can be swapped
// unnoticed. archivePage is not among them.
nvr::RecorderFacts Facts(int logo, int lan, int in, int out, int channels, int wireless, int archive,
                         int unmount) {
    nvr::RecorderFacts facts;
    facts.logoBitmapId = logo;
    facts.lanPortCount = lan;
    facts.alarmInCount = in;
    facts.alarmOutCount = out;
    facts.channelCount = channels;
    facts.wireless = wireless;
    facts.archive = archive;
    facts.unmountButton = unmount;
    return facts;
}

TEST(RecorderFacts, ConfigTextTable) {
    // Letter case counts for some words only: "wireless" works in lower case, "noarchive" and
    // "unmountbutton" do not. Wrapped to 32 bits, -4294967295 would be 1 and 4294967304 would be
    // 8; the rows want 2 and 32 instead. A channel count too long even for long keeps 16 and is
    // not cut to 32.
    const FactsCase cases[] = {
        {"empty text keeps the defaults", "", Facts(1004, 2, 2, 2, 16, 0, 1, 0)},
        {"counts, keys in any case, runs of CR and LF",
         "CUSTOMER=x\r\n\r\nNetwork_Port=1\n\nalarm_in=4\r\r\nalarm_out=8\ntotal_ch=32\r\n",
         Facts(1004, 1, 4, 8, 32, 0, 1, 0)},
        {"zero counts become 2", "network_port=0\r\nalarm_in=0\r\nalarm_out=0\r\ntotal_ch=8",
         Facts(1004, 2, 2, 2, 8, 0, 1, 0)},
        {"customer TARVO in any case", "customer=tarvo\r\n", Facts(1113, 2, 2, 2, 16, 0, 1, 0)},
        {"customer PELSKAR", "customer=PELSKAR\r\n", Facts(1115, 2, 2, 2, 16, 0, 1, 0)},
        {"WIRELESS in any case", "network_port=2\r\noptions=POE wireless\r\n",
         Facts(1004, 2, 2, 2, 16, 1, 1, 0)},
        {"noarchive in lower case does nothing", "options=noarchive unmountbutton\r\n",
         Facts(1004, 2, 2, 2, 16, 0, 1, 0)},
        {"NOARCHIVE and UNMOUNTBUTTON", "options=NOARCHIVE UNMOUNTBUTTON\r\n",
         Facts(1004, 2, 2, 2, 16, 0, 0, 1)},
        {"options run together count as one word", "options=NOARCHIVEWIRELESS\r\n",
         Facts(1004, 2, 2, 2, 16, 0, 1, 0)},
        {"counts past int are refused, channels cut to 32, never wrapped",
         "alarm_in=4294967298\r\nalarm_out=-4294967295\r\ntotal_ch=4294967304",
         Facts(1004, 2, 2, 2, 32, 0, 1, 0)},
        {"a channel count past long keeps the default", "total_ch=99999999999999999999",
         Facts(1004, 2, 2, 2, 16, 0, 1, 0)},
        {"channel counts above 32 are cut to 32", "total_ch=33", Facts(1004, 2, 2, 2, 32, 0, 1, 0)},
        {"a negative channel count keeps the default", "total_ch=-1", Facts(1004, 2, 2, 2, 16, 0, 1, 0)},
        {"a 401 page read as config text", "res=401", Facts(1004, 2, 2, 2, 16, 0, 1, 0)},
    };
    for (const FactsCase& c : cases) {
        SCOPED_TRACE(c.name);
        const nvr::RecorderFacts got = nvr::ReadRecorderFacts(c.config);
        EXPECT_EQ(got.logoBitmapId, c.want.logoBitmapId);
        EXPECT_EQ(got.lanPortCount, c.want.lanPortCount);
        EXPECT_EQ(got.alarmInCount, c.want.alarmInCount);
        EXPECT_EQ(got.alarmOutCount, c.want.alarmOutCount);
        EXPECT_EQ(got.channelCount, c.want.channelCount);
        EXPECT_EQ(got.wireless, c.want.wireless);
        EXPECT_EQ(got.archive, c.want.archive);
        EXPECT_EQ(got.unmountButton, c.want.unmountButton);
        // No configuration text here turns this field on, not even one that leaves archive at 1.
        EXPECT_EQ(got.archivePage, 0);
    }
}

}  // namespace recorder_facts_test
