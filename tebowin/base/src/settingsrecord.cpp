// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/settingsrecord.h"

#include <cerrno>

#include "teboutil/atomicfile.h"
#include "teboutil/fileio.h"
#include "teboutil/home.h"

namespace tebo::base {

namespace {

std::string failure(const char* what, const std::string& path) {
    return "「" + path + "」" + what + systemErrorText(errno ? errno : EIO);
}

uint16_t word(const char* at) {
    return static_cast<uint16_t>(static_cast<unsigned char>(at[0]) |
                                 static_cast<unsigned char>(at[1]) << 8);
}

void putWord(char* at, uint16_t value) {
    at[0] = static_cast<char>(value & 0xFF);
    at[1] = static_cast<char>(value >> 8);
}

}  // namespace

int16_t SettingsRecord::byte(RecordByte at) const {
    return static_cast<unsigned char>(m_bytes[static_cast<size_t>(at)]);
}

void SettingsRecord::setByte(RecordByte at, int16_t value) {
    m_bytes[static_cast<size_t>(at)] = static_cast<char>(value & 0xFF);
}

ClockReading SettingsRecord::time(RecordTime at) const {
    const char* p = m_bytes.data() + static_cast<size_t>(at);
    ClockReading r;
    r.year = word(p);
    r.month = word(p + 2);
    r.day = word(p + 4);
    r.hour = word(p + 6);
    r.minute = word(p + 8);
    r.second = word(p + 10);
    return r;
}

void SettingsRecord::setTime(RecordTime at, const ClockReading& r) {
    char* p = m_bytes.data() + static_cast<size_t>(at);
    putWord(p, r.year);
    putWord(p + 2, r.month);
    putWord(p + 4, r.day);
    putWord(p + 6, r.hour);
    putWord(p + 8, r.minute);
    putWord(p + 10, r.second);
}

std::string settingsRecordPath(const std::string& home) { return joinPath(home, "TEBO@CFG.DAT"); }

bool ensureSettingsRecordFile(const std::string& path, std::string* error) {
    errno = 0;
    if (!CHECKFILEEXIST(path.c_str()) && !FILECREATE(path.c_str())) {
        if (error) *error = failure("を作れません。", path);
        return false;
    }
    if (GETFILESIZE2(path.c_str()) != kSettingsRecordSize) {
        SETFILESIZE2(path.c_str(), kSettingsRecordSize, 1);
        if (GETFILESIZE2(path.c_str()) != kSettingsRecordSize) {
            if (error) *error = failure("の長さを直せません。", path);
            return false;
        }
    }
    return true;
}

SettingsRecord readSettingsRecord(const std::string& path) {
    // Opened for reading only, so a record that cannot be written still gives its values.
    SettingsRecord record;
    OFSTRUCT info;
    const HFILE file = MYOPENFILE(path.c_str(), &info, OF_READ);
    if (file == HFILE_ERROR) return record;
    if (FRGET1A(record.bytes().data(), kSettingsRecordSize, 0, 1, file) != 1)
        record = SettingsRecord();
    FILECLOSE(file);
    return record;
}

bool writeSettingsRecord(const std::string& path, const SettingsRecord& record,
                         std::string* error) {
    errno = 0;
    if (FRPUT2A(record.bytes().data(), kSettingsRecordSize, 0, 1, path.c_str()) == 1) return true;
    if (error) *error = failure("に書き込めませんでした。", path);
    return false;
}

bool LoadSettings(const std::string& home, Settings& settings, int16_t& currentNumber,
                  std::string* error) {
    const std::string path = settingsRecordPath(home);
    const bool ready = ensureSettingsRecordFile(path, error);
    SettingsRecord record = readSettingsRecord(path);

    settings.dialLineType = record.byte(RecordByte::DialLineType);
    settings.dialPort = record.byte(RecordByte::DialPort);
    currentNumber = record.byte(RecordByte::CurrentNumber);
    settings.imeAutoSwitchOff = record.byte(RecordByte::ImeAutoSwitchOff);
    settings.mailDocument = record.byte(RecordByte::MailDocument);
    settings.speakerVolume = record.byte(RecordByte::SpeakerVolume);
    settings.deleteConfirmOff = record.byte(RecordByte::DeleteConfirmOff);

    settings.dictionaryPath =
        dictionaryPathIn(directorySetting(home, setting::kDictionaryDirectory));
    settings.workDirectory = workDirectory(home);
    settings.display = readDisplaySettings(home);
    settings.display.underlineOff = record.byte(RecordByte::UnderlineOff);

    if (!ready) return false;
    record.setTime(RecordTime::LastStart, now());
    return writeSettingsRecord(path, record, error);
}

bool SaveSettings(const std::string& home, int all, const Settings& settings, int16_t currentNumber,
                  std::string* error) {
    const std::string path = settingsRecordPath(home);
    if (!ensureSettingsRecordFile(path, error)) return false;
    SettingsRecord record = readSettingsRecord(path);
    // The record is written even when the settings file cannot be, so the current data file
    // and the flags are not lost with it; the first failure is reported.
    bool displayWritten = true;
    std::string displayError;
    if (all == 1) {
        record.setByte(RecordByte::ImeAutoSwitchOff, settings.imeAutoSwitchOff);
        record.setByte(RecordByte::UnderlineOff, settings.display.underlineOff);
        record.setByte(RecordByte::DialLineType, settings.dialLineType);
        record.setByte(RecordByte::DialPort, settings.dialPort);
        record.setByte(RecordByte::SpeakerVolume, settings.speakerVolume);
        record.setByte(RecordByte::DeleteConfirmOff, settings.deleteConfirmOff);
        displayWritten = writeDisplaySettings(home, settings.display, &displayError);
    }
    record.setByte(RecordByte::CurrentNumber, currentNumber);
    record.setByte(RecordByte::MailDocument, settings.mailDocument);
    record.setTime(RecordTime::LastExit, now());
    const bool recordWritten = writeSettingsRecord(path, record, error);
    if (!displayWritten && error) *error = displayError;
    return displayWritten && recordWritten;
}

}  // namespace tebo::base
