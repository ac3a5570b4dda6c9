// SPDX-License-Identifier: GPL-3.0-or-later
// The national list of business codes read into a lookup dictionary. An import either fails
// and leaves no dictionary behind, or writes entries whose code is written 123-4567 and whose
// address and company name end on a character boundary within their fields.
#include <unistd.h>

#include "fuzz.h"
#include "teboutil/fileio.h"
#include "teboutil/sjis.h"
#include "tebozip/jigyosyo.h"

using namespace tebo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string list = fuzz::scratchFile("JIGYOSYO.CSV", fuzz::text(data, size));
    const std::string dictionary = fuzz::scratchDir() + "/ZDD.DAT";
    ::unlink(dictionary.c_str());
    std::string error;
    const zip::JigyosyoOutcome outcome = zip::importJigyosyo(list, dictionary, {}, nullptr, &error);
    const FileRead written = readFile(dictionary);
    if (outcome != zip::JigyosyoOutcome::Done) {
        fuzz::check(written.missing(), "a failed import left a dictionary behind");
        fuzz::check(!error.empty(), "a failed import gave no reason");
        return 0;
    }
    fuzz::check(written.ok() && zip::isLookupHeader(written.bytes), "no dictionary was written");
    zip::LookupRecord r;
    for (size_t at = zip::kLookupRecordSize; at + zip::kLookupRecordSize <= written.bytes.size();
         at += zip::kLookupRecordSize) {
        std::memcpy(r.data(), written.bytes.data() + at, zip::kLookupRecordSize);
        const std::string_view code = zip::lookupCode(r);
        fuzz::check(code.size() == 8 && code[3] == '-', "a code is not 123-4567");
        const std::string_view address = zip::lookupAddress(r);
        fuzz::check(sjis::cutLength(address, 40) == address.size(),
                    "an address ends inside a double-byte character");
        const std::string_view company = zip::lookupCompany(r);
        fuzz::check(!company.empty(), "a business entry without its company");
        fuzz::check(sjis::cutLength(company, 64) == company.size(),
                    "a company name ends inside a double-byte character");
    }
    return 0;
}
