// SPDX-License-Identifier: GPL-3.0-or-later
// A data file as the programs read it: counted, read record by record, and every record shown
// as a card with the built-in layout, with its family lines, and written out as CSV, CRS,
// vCard and Google CSV.
#include "store/datafile.h"
#include "card/cardtext.h"
#include "card/family.h"
#include "card/layout.h"
#include "fuzz.h"
#include "output/contacts.h"
#include "output/conversion.h"

using namespace tebo;

namespace {

card::LayoutMemory builtInLayout() {
    card::LayoutMemory layout;
    (void)fuzz::scratchFile(card::kLayoutFileName, card::builtInLayoutFile());
    fuzz::check(card::ReadLayoutFile(fuzz::scratchDir(), layout).has_value(),
                "the built-in layout cannot be read");
    return layout;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const card::LayoutMemory layout = builtInLayout();
    static const std::vector<const store::FieldDef*> fields =
        output::convertedFields(output::builtInConversionTable());
    const std::string path = fuzz::scratchFile("TEBO@DAT.DAT", fuzz::text(data, size));
    const int count = store::CountRecords(path);
    fuzz::check(count == static_cast<int>(size / store::kRecordSize), "a wrong record count");
    const base::CategoryComments comments;
    const ClockReading today{2027, 1, 2, 12, 0, 0, 0};
    const bool read = store::forEachRecord(path, [&](int index, const store::Record& record) {
        (void)card::composeCard(layout, &record, index, count, comments, today);
        (void)card::familyLines(record, today);
        (void)output::recordText(record, output::Format::Csv, fields);
        (void)output::recordText(record, output::Format::Crs, fields);
        const output::Contact contact = output::recordToContact(record, comments);
        (void)output::vcardText(contact, output::VCardVersion::V40);
        (void)output::googleRow(contact);
        return true;
    });
    fuzz::check(read, "a data file in the scratch folder cannot be read");
    if (count > 0) (void)store::FindByCreationStamp(path, store::Record{}, -1);
    return 0;
}
