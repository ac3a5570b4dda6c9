// SPDX-License-Identifier: GPL-3.0-or-later
// A layout file as the card and the entry form use it: read into the layout memory, then a
// record of double-byte text composed as the card and the entry form show it, every item's
// offset and width taken from the file.
#include "card/layout.h"
#include "card/cardmetrics.h"
#include "card/cardtext.h"
#include "card/entry.h"
#include "fuzz.h"

using namespace tebo;

namespace {

store::Record sampleRecord() {
    store::Record record;
    for (size_t i = 0; i + 1 < record.bytes.size(); i += 2) {
        record.bytes[i] = '\x82';  // "あ" all through, so any cut can split a character
        record.bytes[i + 1] = '\xA0';
    }
    (void)record.setText(store::offset::kBirthDate, 8, "19700101");
    return record;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const store::Record record = sampleRecord();
    (void)fuzz::scratchFile(card::kLayoutFileName, fuzz::text(data, size));
    card::LayoutMemory layout;
    if (!card::ReadLayoutFile(fuzz::scratchDir(), layout)) return 0;
    const base::CategoryComments comments;
    const ClockReading today{2027, 1, 2, 12, 0, 0, 0};
    (void)card::composeCard(layout, &record, 0, 1, comments, today);
    (void)card::entryHelpers(layout);
    const card::CardMetrics metrics = card::cardMetrics(16, 16);
    for (const card::LayoutItem& item : layout.entries) {
        const card::CardItemText place = card::itemPlace(item);
        (void)card::itemBox(metrics, place.x, place.y, place.labelLength, place.widthCells);
        if (!card::isEnteredItem(item)) continue;
        (void)card::fieldValue(record, item);
        (void)card::fieldTextForControl(record, item);
        (void)card::guidanceText(item);
    }
    return 0;
}
