// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/populated.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include <utility>

namespace tebo::store {

namespace {
constexpr size_t kHugePage = size_t{2} << 20;
}  // namespace

PopulatedMemory::PopulatedMemory(size_t size) : m_size(size) {
    if (size == 0) return;
    // A block of a few huge pages or more is placed on a huge-page boundary and asks for huge
    // pages: a full file then costs 16 faults instead of 8192.
    const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    const size_t rounded = (size + page - 1) / page * page;
    const bool huge = rounded >= 4 * kHugePage;
    const size_t span = huge ? rounded + kHugePage : rounded;
    void* p = ::mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return;
    char* const base = static_cast<char*>(p);
    char* data = base;
    if (huge) {
        const auto at = reinterpret_cast<uintptr_t>(base);
        data = base + ((kHugePage - at % kHugePage) % kHugePage);
        if (data > base) ::munmap(base, static_cast<size_t>(data - base));
        const size_t tail = span - static_cast<size_t>(data - base) - rounded;
        if (tail > 0) ::munmap(data + rounded, tail);
        ::madvise(data, rounded, MADV_HUGEPAGE);
    }
    // Every page taken now: a block the system cannot give whole is refused here, never in the
    // middle of the work. A system without this request gives the pages as they are touched.
    if (::madvise(data, rounded, MADV_POPULATE_WRITE) != 0 && errno != EINVAL) {
        ::munmap(data, rounded);
        return;
    }
    m_data = data;
}

PopulatedMemory::~PopulatedMemory() { release(); }

PopulatedMemory::PopulatedMemory(PopulatedMemory&& other) noexcept
    : m_size(std::exchange(other.m_size, 0)), m_data(std::exchange(other.m_data, nullptr)) {}

PopulatedMemory& PopulatedMemory::operator=(PopulatedMemory&& other) noexcept {
    if (this != &other) {
        // Must come before m_size is overwritten, since munmap needs the old length.
        release();
        m_size = std::exchange(other.m_size, 0);
        m_data = std::exchange(other.m_data, nullptr);
    }
    return *this;
}

void PopulatedMemory::release() {
    if (m_data) ::munmap(m_data, m_size);
    m_data = nullptr;
}

}  // namespace tebo::store
