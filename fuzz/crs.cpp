// SPDX-License-Identifier: GPL-3.0-or-later
// CRS text (one field a line) as the conversion import reads it into records over the
// built-in field selection; no stored field may end inside a double-byte character. The
// records are written out again.
#include "exchange/conversion.h"
#include "fuzz.h"

using namespace tebo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::vector<const store::FieldDef*> fields =
        output::convertedFields(output::builtInConversionTable());
    for (const store::Record& record :
         output::parseRecords(fuzz::text(data, size), output::Format::Crs, fields)) {
        fuzz::checkFieldsEndOnCharacters(record);
        (void)output::recordText(record, output::Format::Crs, fields);
    }
    return 0;
}
