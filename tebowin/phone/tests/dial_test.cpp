// SPDX-License-Identifier: GPL-3.0-or-later
// The dial command, the number kinds and the ports' devices.
#include <gtest/gtest.h>

#include <cstring>

#include "base/settings.h"
#include "phone/dial.h"
#include "testsupport/store/records.h"
#include "testsupport/testsupport.h"

using namespace tebo;
using namespace tebo::phone;

TEST(DialCommand, SpeakerLineTypeHeaderAndNumber) {
    struct Case {
        DialSettings settings;
        std::string header, number, command;
    };
    const Case cases[] = {
        {{0, 0, 0}, "", "03-1234-5678", "ATL0DT03-1234-5678;\r\n"},
        // No speaker part and a blank dial mode.
        {{0, 3, 4}, "", "0123", "ATD 0123;\r\n"},
        // The header goes before the number as stored, hyphens and all.
        {{1, 0, 2}, "0,", "045-987-6543", "ATL2DT0,045-987-6543;\r\n"},
        {{0, 1, 3}, "", "1", "ATL3DP1;\r\n"},
        {{0, 2, 1}, "", "1", "ATL1DF1;\r\n"},
        // At most 8 bytes of header, never half a double-byte character.
        {{0, 0, 4}, "123456789", "1", "ATDT123456781;\r\n"},
        {{0, 0, 4}, "1234567" + sjis::lit("＃"), "1", "ATDT12345671;\r\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dialCommand(c.settings, c.header, c.number), c.command) << c.command;
    EXPECT_EQ(kHangUp, "ATH0\r\n");
}

TEST(DialCommand, KindCheckedFirstAndNumbers) {
    using test::record;
    // The first of 自宅, 携帯, 代表, 内線, 直通 that has a number.
    EXPECT_EQ(defaultKind(record().text("携帯電話", "090-1111-222")), kMobile);
    EXPECT_EQ(defaultKind(record().text("電話番号", "03-1").text("携帯電話", "090-1")), kHome);
    EXPECT_EQ(defaultKind(record().text("会社直通番号", "1").text("会社内線番号", "2")),
              kExtension);
    EXPECT_EQ(defaultKind(record().text("会社直通番号", "1")), kDirect);
    EXPECT_EQ(defaultKind(record().text("会社代表番号", "1").text("会社直通番号", "2")), kCompany);
    EXPECT_FALSE(defaultKind(record().name("山田")));

    // A number fills its 12 bytes without a terminator.
    store::Record full;
    std::memcpy(full.data() + kindDef(kCompany).number->offset, "012-345-67890", 13);
    EXPECT_EQ(numberOf(full, kCompany), "012-345-6789");
    EXPECT_EQ(dialHeaderOf(record().text("ダイヤルヘッダ", "0,")), "0,");
    EXPECT_STREQ(lineTypeName(1), "パルス10");
    EXPECT_STREQ(lineTypeName(2), "パルス20");
    EXPECT_STREQ(lineTypeName(3), "(無視)");
    EXPECT_EQ(portName(1), "COM2");
}

TEST(DialCommand, PortDevicesFollowTheSettings) {
    test::ScratchDir dir;
    EXPECT_EQ(portDevice(dir.path(), 0), "/dev/ttyS0");
    EXPECT_EQ(portDevice(dir.path(), 3), "/dev/ttyS3");
    ASSERT_TRUE(base::writeSetting(dir.path(), base::setting::kPortDevices[1], "/dev/ttyUSB0"));
    EXPECT_EQ(portDevice(dir.path(), 1), "/dev/ttyUSB0");
    EXPECT_EQ(portDevice(dir.path(), 2), "/dev/ttyS2");
}
