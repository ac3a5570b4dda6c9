// SPDX-License-Identifier: GPL-3.0-or-later
#include "tebozip/addresscheck.h"

namespace tebo::zip {
namespace {

// The one code the candidates give, with the address of its first entry; empty when they
// give none or several.
void singleCode(const AddressIndex& index, const std::vector<uint32_t>& candidates,
                PairCheck* check) {
    std::string_view code;
    for (uint32_t c : candidates) {
        const std::string_view other = lookupCode(index.record(c));
        if (code.empty()) {
            code = other;
            check->dictionaryAddress = std::string(lookupAddress(index.record(c)));
        } else if (codeDigits(other) != codeDigits(code)) {
            check->dictionaryAddress.clear();
            return;
        }
    }
    check->suggestedCode = std::string(code);
}

}  // namespace

const char* disagreementWord(Disagreement d) {
    switch (d) {
        case Disagreement::UnknownCode:
            return "unknown";
        case Disagreement::OtherTown:
            return "other-town";
        case Disagreement::NotUnderCode:
            return "not-under-code";
    }
    return "";
}

std::optional<PairCheck> checkPair(const AddressIndex& index, std::string_view code,
                                   std::string_view address) {
    if (code.empty()) return std::nullopt;
    const std::string digits = codeDigits(code);
    const auto entries = index.entriesOfCode(digits);
    PairCheck check;
    if (entries.empty()) {
        check.kind = Disagreement::UnknownCode;
        if (!address.empty()) singleCode(index, index.candidates(address), &check);
        return check;
    }
    if (address.empty()) return std::nullopt;
    for (uint32_t e : entries)
        if (addressAgrees(lookupAddress(index.record(e)), address)) return std::nullopt;
    const std::vector<uint32_t> candidates = index.candidates(address);
    if (!candidates.empty()) {
        check.kind = Disagreement::OtherTown;
        singleCode(index, candidates, &check);
        return check;
    }
    check.kind = Disagreement::NotUnderCode;
    check.dictionaryAddress = std::string(lookupAddress(index.record(entries.front())));
    return check;
}

}  // namespace tebo::zip
