// SPDX-License-Identifier: GPL-3.0-or-later
// Memory for every record of a file at once, zero-filled and taken from the system in one
// piece, in huge pages where it has them: a full file is 32 MB, and left to fault in page by
// page as it is first touched, its 8192 pages cost more than reading the file into it.
#pragma once

#include <cstddef>

namespace tebo::store {

class PopulatedMemory {
  public:
    // Empty (false) when there is not enough memory.
    explicit PopulatedMemory(size_t size);
    ~PopulatedMemory();
    PopulatedMemory(PopulatedMemory&& other) noexcept;
    PopulatedMemory& operator=(PopulatedMemory&& other) noexcept;
    PopulatedMemory(const PopulatedMemory&) = delete;
    PopulatedMemory& operator=(const PopulatedMemory&) = delete;

    char* get() const { return m_data; }
    size_t size() const { return m_size; }
    explicit operator bool() const { return m_data != nullptr; }

  private:
    void release();
    size_t m_size = 0;
    char* m_data = nullptr;
};

}  // namespace tebo::store
