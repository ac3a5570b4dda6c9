// SPDX-License-Identifier: GPL-3.0-or-later
#include "recordtexts.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

namespace tebo::output {

void writeRecordTexts(std::string_view bytes, size_t total, FileSink& sink,
                      const std::function<std::string(const store::Record&)>& text) {
    constexpr size_t kChunk = 512;
    const size_t chunks = (total + kChunk - 1) / kChunk;
    std::vector<std::string> out(chunks);
    std::atomic<size_t> next{0};
    auto work = [&] {
        store::Record r;
        for (size_t k = next++; k < chunks; k = next++) {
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
    for (const std::string& chunk : out) sink.write(chunk.data(), chunk.size());
}

}  // namespace tebo::output
