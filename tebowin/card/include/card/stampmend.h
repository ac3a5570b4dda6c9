// SPDX-License-Identifier: GPL-3.0-or-later
// Mending a data file whose records share creation stamps. Files written before every new
// record got a stamp of its own hold whole imports under one stamp, and through it one memo,
// one set of joint names and one set of marks for all of them. The mend gives each record a
// stamp of its own and carries every memo and postcard entry to the record it belonged to.
//
// Which record an entry belonged to, among those that shared its stamp:
//   memo       the records whose memo flag is set, when any is; else the records with the name
//              the memo was last saved under, when any has it; else all of them
//   postcard   the records with the name the entry was last changed under, when any has it;
//              else all of them
// When that leaves more than one record, it cannot be told: each of them keeps the entry. The
// first record in file order that keeps every entry of its stamp keeps the stamp itself (a
// stamp that is not 14 digits is kept by none, as the postcard file cannot hold it); every
// other record gets a fresh stamp that neither the data file nor the memo or postcard file
// holds yet, and a copy of each entry it keeps. Nothing is removed: the entries under the
// old stamp stay where they are, for the record that kept it and for any record of another
// data file that has the same stamp.
//
// The copies are appended to the memo file and the postcard file, and then the data file with
// its new stamps (and memo flags) replaces the old one: one journaled operation, so a kill at
// any moment leaves the old three files or the mended three after the next start.
#pragma once

#include <string>

namespace tebo::card {

struct StampMend {
    bool ok = true;     // false: nothing was changed, error says why
    int restamped = 0;  // records given a new stamp
    int undecided = 0;  // entries kept on every record that shared them
    std::string error;  // UTF-8
    // The one message about entries that could not be told apart (empty when there were none).
    std::string notice(const std::string& dataPath) const;
};

// Mends the data file when some of its records share a creation stamp or carry one that is not
// 14 digits; a file that needs nothing, is missing, or is not a data file is left alone (ok).
StampMend mendSharedStamps(const std::string& home, const std::string& dataPath);

}  // namespace tebo::card
