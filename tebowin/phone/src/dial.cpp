// SPDX-License-Identifier: GPL-3.0-or-later
#include "phone/dial.h"

#include "base/settings.h"
#include "teboutil/sjis.h"

namespace tebo::phone {

namespace {

constexpr int kHeaderBytes = 8;

const store::FieldDef& fieldOf(int item) { return *store::fieldByItem(item); }

}  // namespace

const KindDef& kindDef(int kind) {
    static const std::array<KindDef, kKindCount> table{{
        {"自宅", "自宅", 'J', &fieldOf(10017), &store::field::kHomeAddress1},
        {"携帯", "携帯", 'K', &fieldOf(10013), &store::field::kHomeAddress1},
        {"代表", "代表", 'D', &fieldOf(10026), &fieldOf(10019)},
        {"直通", "直通", 'C', &fieldOf(10027), &fieldOf(10021)},
        {"内線", "内線", 'N', &fieldOf(10028), &fieldOf(10021)},
    }};
    return table.at(static_cast<size_t>(kind));
}

std::string_view numberOf(const store::Record& record, int kind) {
    return record.text(*kindDef(kind).number);
}

std::optional<int> defaultKind(const store::Record& record) {
    for (int kind : {kHome, kMobile, kCompany, kExtension, kDirect})
        if (!numberOf(record, kind).empty()) return kind;
    return std::nullopt;
}

std::string cells(std::string_view text, size_t width) {
    std::string s(text.substr(0, sjis::cutLength(text, width)));
    s.resize(width, ' ');
    return s;
}

std::string partnerText(const store::Record& record) {
    const std::string_view name = record.text(store::field::kName);
    return name.empty() ? std::string() : sjis::lit("相手: ") + cells(name, 20);
}

std::string kindButtonText(const store::Record& record, int kind) {
    const KindDef& k = kindDef(kind);
    return std::string("(&") + k.mnemonic + ")" + sjis::lit(k.shortName) + " " +
           cells(numberOf(record, kind), 12);
}

std::string_view dialHeaderOf(const store::Record& record) { return record.text(fieldOf(10033)); }

DialSettings DialSettings::of(const base::Settings& s) {
    return {s.dialPort, s.dialLineType, s.speakerVolume};
}

DialSettings DialSettings::of(const base::SettingsRecord& r) {
    return {r.byte(base::RecordByte::DialPort), r.byte(base::RecordByte::DialLineType),
            r.byte(base::RecordByte::SpeakerVolume)};
}

std::string dialCommand(const DialSettings& settings, std::string_view header,
                        std::string_view number) {
    std::string command = "AT";
    if (settings.speaker >= 0 && settings.speaker <= 3) {
        command += 'L';
        command += static_cast<char>('0' + settings.speaker);
    }
    command += 'D';
    constexpr char kModes[] = {'T', 'P', 'F'};
    command += settings.lineType >= 0 && settings.lineType <= 2 ? kModes[settings.lineType] : ' ';
    command += header.substr(0, sjis::cutLength(header, kHeaderBytes));
    command += number;
    command += ";\r\n";
    return command;
}

std::string portName(int port) { return "COM" + std::to_string(port + 1); }

const char* lineTypeName(int lineType) {
    constexpr const char* kNames[] = {"プッシュ", "パルス10", "パルス20", "(無視)"};
    return lineType >= 0 && lineType <= 2 ? kNames[lineType] : kNames[3];
}

std::string portDevice(const std::string& home, int port) {
    if (port < 0 || port > 3) port = 0;
    // Paths are UTF-8 on this system; the settings file holds cp932.
    return sjis::toUtf8Lossy(base::readSetting(home, base::setting::kPortDevices[port]));
}

const char* portErrorText(PortError error) {
    switch (error) {
        case PortError::InvalidName:
            return "デバイス名が無効です。";
        case PortError::InUse:
            return "通信ポートが他のアプリで使われています。";
        case PortError::CannotOpen:
            return "通信ポートをオープンできません。";
        case PortError::NoMemory:
            return "メモリ不足です。";
        case PortError::Hardware:
            return "ハードウェアが存在しません。";
        case PortError::Undefined:
            break;
    }
    return "未定義のエラーです。";
}

const char* sentText() {
    return "ダイヤルコマンドを送信しました。\nしばらくしてから受話器を取って下さい。";
}
const char* noNumberText() { return "電話番号が登録されていません。"; }
const char* noAnswerText() {
    return "応答がありません。\n%1 にモデムがつながっていないか、モデムではありません。";
}

const char* readErrorText() { return "通信ポートからのデータ読取りに失敗しました。"; }

}  // namespace tebo::phone
