// SPDX-License-Identifier: GPL-3.0-or-later
// The private record format on the clipboard, and plain text beside it. A record travels as
// "application/x-tbdata": exactly its 1024 bytes, with the creation stamp zeroed, so a record
// taken back is a new record. Putting either on the clipboard keeps the other formats already
// there; only emptying removes them.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <string>

#include "store/record.h"

namespace tebo::frame {

inline constexpr char kRecordMimeType[] = "application/x-tbdata";

// What goes on the clipboard for a record: its bytes with the creation stamp set to zero.
QByteArray clipboardRecordBytes(const store::Record& record);

// Command 148: puts record index of the data file on the clipboard. False with the reason when
// the record cannot be read; the clipboard is then as it was.
[[nodiscard]] bool CopyRecordToClipboard(const std::string& dataPath, int index,
                                         std::string* error = nullptr);
// The record on the clipboard; nullopt when there is none or its data is not exactly one
// record long.
std::optional<store::Record> ReadRecordFromClipboard();
bool ClipboardHasRecord();

// Puts a text on the clipboard beside the formats already there.
void PutTextOnClipboard(const QString& text);
// The clipboard's text; nullopt when it holds none.
std::optional<QString> clipboardText();

// Removes everything from the clipboard.
void EmptyClipboard();

}  // namespace tebo::frame
