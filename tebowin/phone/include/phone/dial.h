// SPDX-License-Identifier: GPL-3.0-or-later
// Dialling a record's number by modem: the five number kinds, the dial settings of the
// settings record, the dial command "AT%sD%c%s%s;\r\n" and the hang-up "ATH0\r\n", the
// device behind each port name, and the messages of a dial.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "base/settingsrecord.h"
#include "store/record.h"

namespace tebo::phone {

constexpr int kKindCount = 5;
enum Kind : int { kHome = 0, kMobile = 1, kCompany = 2, kDirect = 3, kExtension = 4 };

struct KindDef {
    const char* name;       // UTF-8, as the phone book's kind box names it: "自宅"
    const char* shortName;  // UTF-8, as the dial box's button names it
    char mnemonic;
    const store::FieldDef* number;
    const store::FieldDef* side;  // the text the phone book shows beside the number
};
const KindDef& kindDef(int kind);

// The number of a kind: the field's bytes up to its width or its first NUL, as stored.
std::string_view numberOf(const store::Record& record, int kind);
// The kind the dial box checks first: the first of 自宅, 携帯, 代表, 内線, 直通 with a number;
// nullopt when the record has none.
std::optional<int> defaultKind(const store::Record& record);
// "%-N.Ns" on cp932 bytes: the text cut to width bytes between characters, padded with blanks.
std::string cells(std::string_view text, size_t width);
// The dial boxes' partner line "相手: %-20.20s" with the name (cp932); empty for no name.
std::string partnerText(const store::Record& record);
// The dial box's button of a kind with a number: "(&%c)%s %-12.12s" (cp932).
std::string kindButtonText(const store::Record& record, int kind);

// The record's dial header (8 bytes).
std::string_view dialHeaderOf(const store::Record& record);

// The dial settings of the settings record.
struct DialSettings {
    int port = 0;      // 0 to 3: "COM1" to "COM4"
    int lineType = 0;  // 0 to 3: "T", "P", "F", " "
    int speaker = 0;   // 0 to 3: "L0" to "L3"; 4: nothing
    static DialSettings of(const base::Settings& settings);
    static DialSettings of(const base::SettingsRecord& record);
};

// "AT%sD%c%s%s;\r\n": the speaker part, the dial-mode character, the header (its first 8
// bytes, never half a character) and the number. Indexes outside their ranges count as the
// last choice (no speaker part, a blank dial mode).
std::string dialCommand(const DialSettings& settings, std::string_view header,
                        std::string_view number);
inline constexpr std::string_view kHangUp = "ATH0\r\n";

// "COM%d" of a port index.
std::string portName(int port);
// The line type as the dial boxes show it: "プッシュ", "パルス10", "パルス20", "(無視)" (UTF-8).
const char* lineTypeName(int lineType);
// The device of a port: the setting "COM1" to "COM4" of section "通信ポート", by default
// /dev/ttyS0 to /dev/ttyS3.
std::string portDevice(const std::string& home, int port);

// Why a port could not be opened, and the message of each (UTF-8).
enum class PortError {
    InvalidName,  // no such device
    InUse,        // another program holds the port
    CannotOpen,   // not permitted, or no serial device
    NoMemory,     // out of memory
    Hardware,     // the device went away
    Undefined,    // any other failure
};
const char* portErrorText(PortError error);

// The other messages of a dial, UTF-8.
const char* sentText();       // after the dial command was written
const char* noNumberText();   // a card without a number
const char* readErrorText();  // the modem's answer could not be read
// The port answered nothing to the dial command: no modem on it, or not a modem; "%1" is the
// device.
const char* noAnswerText();
inline constexpr const char* kDialCaption = "ダイヤル";

}  // namespace tebo::phone
