// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/populated.h"

#include <sys/mman.h>

#include <utility>

namespace tebo::store {

// Owns a private, zero-filled anonymous mapping whose pages MAP_POPULATE brings in at once, so
// that first use need not fault them in; a size of 0 or a failed mmap leaves m_data null, and a
// move hands the mapping over.
PopulatedMemory::PopulatedMemory(size_t size) : m_size(size) {
    if (size == 0) return;
    void* p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    m_data = p == MAP_FAILED ? nullptr : static_cast<char*>(p);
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
