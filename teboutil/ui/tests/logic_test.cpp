// SPDX-License-Identifier: GPL-3.0-or-later
// The window helpers' own rules that need no window: the number at the end of a text, where a
// centred window goes, box types, the input-method state, wave lengths, message boxes.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "teboutil/ui/inputmethod.h"
#include "teboutil/ui/messagebox.h"
#include "teboutil/ui/pages.h"
#include "teboutil/ui/sound.h"
#include "teboutil/ui/window.h"
#include "testsupport/testsupport.h"

namespace {

using namespace tebo::ui;

TEST(TrailingNumber, ReadsTheDigitsAtTheEnd) {
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    const struct {
        const char* text;
        int32_t value;
    } cases[] = {
        {"123", 123},
        {"12a3", 3},
        {"12 ", 0},
        {"", 0},
        {"abc", 0},
        {"-5", 5},
        {"0042", 42},
        {"No.7", 7},
        {"2147483647", kMax},
        {"2147483648", kMax},
        {"99999999999", kMax},
        {"0000000000000000007", 7},
    };
    for (const auto& c : cases) EXPECT_EQ(trailingNumber(c.text), c.value) << c.text;
}

TEST(CentredPosition, CentresAndStaysRightOfTheOrigin) {
    EXPECT_EQ(centredPosition({100, 50}, {0, 0, 300, 200}, {0, 0}), QPoint(100, 75));
    EXPECT_EQ(centredPosition({100, 50}, {200, 100, 300, 200}, {0, 0}), QPoint(300, 175));
    // A window larger than its reference near the origin is not pushed off the screen.
    EXPECT_EQ(centredPosition({400, 300}, {10, 10, 100, 100}, {0, 0}), QPoint(0, 0));
    EXPECT_EQ(centredPosition({400, 300}, {10, 10, 100, 100}, {-50, 5}), QPoint(-50, 5));
}

TEST(PositionOnScreen, AWindowPastAnEdgeComesBackInside) {
    const QRect screen(0, 0, 1600, 1000);
    const struct {
        QRect window;
        QPoint at;
    } cases[] = {
        {{100, 100, 400, 300}, {100, 100}},  // inside: stays
        {{1221, 40, 400, 300}, {1200, 40}},  // 21 px past the right edge
        {{100, 900, 400, 300}, {100, 700}},  // past the bottom
        {{-30, -10, 400, 300}, {0, 0}},      // above and left of the corner
        {{500, 200, 1800, 1200}, {0, 0}},    // larger than the screen: its corner shows
    };
    for (const auto& c : cases) EXPECT_EQ(positionOnScreen(c.window, screen), c.at) << c.window.x();
    EXPECT_EQ(positionOnScreen({1700, 50, 200, 100}, {1600, 0, 1280, 1024}), QPoint(1700, 50));
}

TEST(MessageBoxes, BoxTypesGoThroughTheInterface) {
    const struct {
        unsigned type;
        Buttons buttons;
        Icon icon;
    } cases[] = {
        {MB_OK, Buttons::Ok, Icon::None},
        {MB_OKCANCEL | MB_ICONHAND, Buttons::OkCancel, Icon::Error},
        {MB_YESNOCANCEL | MB_ICONQUESTION, Buttons::YesNoCancel, Icon::Question},
        {MB_YESNO | MB_ICONEXCLAMATION, Buttons::YesNo, Icon::Warning},
        {MB_RETRYCANCEL | MB_ICONASTERISK, Buttons::RetryCancel, Icon::Information},
        {MB_YESNO | MB_ICONQUESTION | 0x100 /* second button default */, Buttons::YesNo,
         Icon::Question},
    };
    for (const auto& c : cases) {
        RecordingMessages recorder;
        recorder.answers = {kNo};
        EXPECT_EQ(VIEWMESSAGEBOX(nullptr, "本文", "題名", c.type), kNo);
        ASSERT_EQ(recorder.shown.size(), 1u);
        EXPECT_EQ(recorder.shown[0].text, "本文");
        EXPECT_EQ(recorder.shown[0].caption, "題名");
        EXPECT_EQ(recorder.shown[0].buttons, c.buttons) << c.type;
        EXPECT_EQ(recorder.shown[0].icon, c.icon) << c.type;
        EXPECT_EQ(recorder.beeps, std::vector<Icon>{c.icon}) << c.type;  // the icon's sound
    }
}

TEST(MessageBoxes, StringTableBoxes) {
    RecordingMessages recorder;
    stringTable().add(2101, "データファイルがありません。");
    EXPECT_EQ(LOADSTRINGTOMESSAGEBOX(nullptr, "TEBO/Win", MB_OK | MB_ICONEXCLAMATION, 2101), kOk);
    EXPECT_EQ(LOADSTRINGTOMESSAGEBOX(nullptr, "TEBO/Win", MB_OK | MB_ICONEXCLAMATION, 2102), 0);
    ASSERT_EQ(recorder.shown.size(), 1u);
    EXPECT_EQ(recorder.shown[0].text, "データファイルがありません。");
    EXPECT_EQ(recorder.beeps.size(), 1u);
    stringTable().clear();
}

// The input method as a test sees it: its state, and every mode sent to it.
class RecordingInputMethod : public InputMethod {
  public:
    RecordingInputMethod() { setInputMethod(this); }
    ~RecordingInputMethod() override { setInputMethod(nullptr); }
    bool isOpen(QWidget*) override { return open; }
    void setOpen(QWidget*, bool o) override { open = o; }
    int mode(QWidget*) override { return current; }
    void setMode(QWidget*, int m) override {
        current = m;
        sent.push_back(m);
    }
    bool open = false;
    int current = 0;
    std::vector<int> sent;
};

TEST(InputMethodState, RomajiFlagOfTheKeptModeIsAdded) {
    const struct {
        int startMode;
        int kaisi;
        int setModeSent;  // after IME_SETMODE(alphanumeric)
        int owariSent;
    } cases[] = {
        // Full-width hiragana with romaji.
        {0x34, 1, 0x01 | 0x20, 0x34},
        // The same without romaji: 0x40 is added instead.
        {0x14, 0, 0x01 | 0x40, 0x14 | 0x40},
    };
    for (const auto& c : cases) {
        RecordingInputMethod ime;
        ime.current = c.startMode;
        EXPECT_EQ(IME_KAISI(nullptr), c.kaisi);
        EXPECT_TRUE(ime.open);
        EXPECT_EQ(keptInputState().mode, c.startMode);
        IME_SETMODE(nullptr, IME_MODE_ALPHANUMERIC);
        EXPECT_EQ(IME_GETMODE(nullptr), c.setModeSent);
        IME_OWARI(nullptr);
        EXPECT_EQ(ime.sent, (std::vector<int>{c.setModeSent, c.owariSent}));
        EXPECT_FALSE(ime.open);  // closed again, as it was found
    }
}

TEST(InputMethodState, OwariRestoresAnOpenInputMethod) {
    RecordingInputMethod ime;
    ime.open = true;
    ime.current = 0x34;
    IME_KAISI(nullptr);
    ime.open = false;
    IME_OWARI(nullptr);
    EXPECT_TRUE(ime.open);
}

std::string le(uint32_t v, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
    return s;
}

std::string wave(uint32_t byteRate, uint32_t dataSize, bool listFirst) {
    std::string fmt = "fmt " + le(16, 4) + le(1, 2) + le(1, 2) + le(byteRate, 4) + le(byteRate, 4) +
                      le(1, 2) + le(8, 2);
    std::string list = listFirst ? "LIST" + le(3, 4) + "abc" + std::string(1, '\0') : "";
    std::string data = "data" + le(dataSize, 4) + std::string(dataSize, '\x80');
    std::string body = "WAVE" + list + fmt + data;
    return "RIFF" + le(static_cast<uint32_t>(body.size()), 4) + body;
}

TEST(WaveDuration, FromTheHeader) {
    tebo::test::ScratchDir dir;
    tebo::test::writeBytes(dir.file("a.wav"), wave(8000, 8000, false));
    tebo::test::writeBytes(dir.file("b.wav"), wave(8000, 4000, true));  // odd chunk padded
    tebo::test::writeBytes(dir.file("c.wav"), wave(8000, 8000, false).substr(0, 30));
    tebo::test::writeBytes(dir.file("d.wav"), "not a wave file at all");
    tebo::test::writeBytes(dir.file("e.wav"), wave(0, 100, false));
    EXPECT_EQ(waveDuration(QString::fromStdString(dir.file("a.wav"))),
              std::chrono::milliseconds(1000));
    EXPECT_EQ(waveDuration(QString::fromStdString(dir.file("b.wav"))),
              std::chrono::milliseconds(500));
    for (const char* name : {"c.wav", "d.wav", "e.wav", "missing.wav"})
        EXPECT_FALSE(waveDuration(QString::fromStdString(dir.file(name)))) << name;
}

}  // namespace
