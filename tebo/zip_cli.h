// SPDX-License-Identifier: GPL-3.0-or-later
// What the groups of tebo zip share: the dictionary argument, the text arguments in cp932 and
// the dictionary check; and the subcommands kept in a file of their own.
#pragma once

#include <string>

#include "cli.h"

namespace tebo::cli {

// Takes "--dict PATH" out of args: that path, else the dictionary of the settings.
std::string takeZipDictionary(Context& c);
// An argument in cp932; fails naming what when a character has no cp932 form.
std::string zipCp932(const std::string& utf8, const char* what);
// Fails with "郵便番号辞書ファイルが使えません。" and the path for a file that is no lookup
// dictionary.
void requireZipDictionary(const std::string& path);

int zipImportJigyosyo(Context& c);
int zipCodeOf(Context& c);
int zipUpdate(Context& c);
int zipCheck(Context& c);

}  // namespace tebo::cli
