// SPDX-License-Identifier: GPL-3.0-or-later
#include "recordtexts.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "teboutil/sjis.h"

namespace tebo::output {

bool writeRecordTexts(std::string_view bytes, size_t total, FileSink& sink,
                      const std::function<std::string(const store::Record&)>& text,
                      std::string* error) {
    constexpr size_t kChunk = 512;
    const size_t chunks = (total + kChunk - 1) / kChunk;
    std::vector<std::string> out(chunks);
    std::atomic<size_t> next{0};
    std::atomic<bool> failed{false};
    std::mutex whyMutex;
    std::string why;
    auto work = [&] {
        std::string notReady;
        if (!sjis::conversionReady(&notReady)) {
            std::lock_guard lock(whyMutex);
            if (!failed.exchange(true)) why = notReady;
            return;
        }
        store::Record r;
        for (size_t k = next++; k < chunks && !failed; k = next++) {
            for (size_t i = k * kChunk; i < std::min(total, (k + 1) * kChunk); ++i) {
                std::memcpy(r.data(), bytes.data() + i * store::kRecordSize, store::kRecordSize);
                out[k] += text(r);
            }
        }
    };
    {
        const size_t threads = std::min<size_t>(
            {std::max(1u, std::thread::hardware_concurrency()), size_t{8}, chunks});
        std::vector<std::jthread> workers;
        for (size_t t = 1; t < threads; ++t) workers.emplace_back(work);
        work();
    }
    if (failed) {
        if (error) *error = why;
        return false;
    }
    for (const std::string& chunk : out)
        if (!sink.write(chunk.data(), chunk.size())) return false;
    return sink.error() == 0;
}

}  // namespace tebo::output
