// SPDX-License-Identifier: GPL-3.0-or-later
// The texts of a file's records made on several threads and written in record order.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "store/record.h"
#include "teboutil/atomicfile.h"

namespace tebo::output {

// Writes text(record) of the first total records of bytes to sink, in order. text must be
// safe to call from several threads at once.
void writeRecordTexts(std::string_view bytes, size_t total, FileSink& sink,
                      const std::function<std::string(const store::Record&)>& text);

}  // namespace tebo::output
