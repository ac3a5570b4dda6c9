// SPDX-License-Identifier: GPL-3.0-or-later
// Google Contacts CSV as the contact import reads it: every row into a record whose fields end
// on character boundaries, then written out again as a row.
#include "exchange/contacts.h"
#include "fuzz.h"

using namespace tebo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input = fuzz::text(data, size);
    (void)output::looksLikeGoogleCsv(input);
    const base::CategoryComments comments;
    output::ContactReport report;
    int number = 0;
    output::forEachGoogleContact(input, [&](output::Contact& contact) {
        store::Record record;
        output::contactToRecord(contact, comments, record, report, ++number);
        fuzz::checkFieldsEndOnCharacters(record);
        (void)output::googleRow(contact);
        (void)output::googleRow(output::recordToContact(record, comments));
        return true;
    });
    (void)report.lines();
    return 0;
}
