// SPDX-License-Identifier: GPL-3.0-or-later
// vCard text as the contact import reads it: every card into a record whose fields end on
// character boundaries, then written out again in both versions.
#include "exchange/contacts.h"
#include "fuzz.h"

using namespace tebo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input = fuzz::text(data, size);
    (void)output::looksLikeVCard(input);
    const base::CategoryComments comments;
    output::ContactReport report;
    int number = 0;
    output::forEachVCard(input, [&](output::Contact& contact) {
        store::Record record;
        output::contactToRecord(contact, comments, record, report, ++number);
        fuzz::checkFieldsEndOnCharacters(record);
        (void)output::vcardText(contact, output::VCardVersion::V30);
        (void)output::vcardText(output::recordToContact(record, comments),
                                output::VCardVersion::V40);
        return true;
    });
    (void)report.lines();
    return 0;
}
