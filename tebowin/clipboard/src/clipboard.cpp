// SPDX-License-Identifier: GPL-3.0-or-later
#include "clipboard/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <cstring>

#include "store/datafile.h"

namespace tebo::frame {
namespace {

// The clipboard's formats with one of them set anew: the clipboard takes whole sets only, so
// the formats already there are carried over.
void putBeside(const QString& format, const QByteArray& bytes) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    auto* next = new QMimeData;
    if (const QMimeData* now = clipboard->mimeData()) {
        // Only data formats: the display's own bookkeeping targets ("TARGETS", "TIMESTAMP")
        // are not data and belong to whoever owns the clipboard.
        for (const QString& f : now->formats())
            if (f != format && f.contains(QLatin1Char('/'))) next->setData(f, now->data(f));
    }
    next->setData(format, bytes);
    clipboard->setMimeData(next);
}

const QString kRecordFormat = QString::fromLatin1(kRecordMimeType);

}  // namespace

QByteArray clipboardRecordBytes(const store::Record& record) {
    QByteArray bytes(record.data(), static_cast<qsizetype>(store::kRecordSize));
    std::memset(bytes.data() + store::offset::kCreationStamp, 0, store::kCreationStampWidth);
    return bytes;
}

bool CopyRecordToClipboard(const std::string& dataPath, int index, std::string* error) {
    store::Record record;
    if (!store::ReadRecord(dataPath, index, record)) {
        if (error) *error = "データを読み込めませんでした。";
        return false;
    }
    putBeside(kRecordFormat, clipboardRecordBytes(record));
    return true;
}

std::optional<store::Record> ReadRecordFromClipboard() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data || !data->hasFormat(kRecordFormat)) return std::nullopt;
    const QByteArray bytes = data->data(kRecordFormat);
    if (bytes.size() != static_cast<qsizetype>(store::kRecordSize)) return std::nullopt;
    store::Record record;
    std::memcpy(record.data(), bytes.constData(), store::kRecordSize);
    return record;
}

bool ClipboardHasRecord() { return ReadRecordFromClipboard().has_value(); }

void PutTextOnClipboard(const QString& text) {
    putBeside(QStringLiteral("text/plain"), text.toUtf8());
}

std::optional<QString> clipboardText() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data || !data->hasText()) return std::nullopt;
    return data->text();
}

void EmptyClipboard() { QGuiApplication::clipboard()->clear(); }

}  // namespace tebo::frame
