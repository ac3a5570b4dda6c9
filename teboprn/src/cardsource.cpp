// SPDX-License-Identifier: GPL-3.0-or-later
#include "teboprn/cardsource.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>

#include "teboutil/atomicfile.h"
#include "teboutil/fileio.h"

namespace tebo::prn {
namespace {

constexpr auto kSize = static_cast<uint16_t>(store::kRecordSize);

// A data file opened for reading only.
class Reader {
  public:
    explicit Reader(const std::string& path) {
        do {
            m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        } while (m_fd < 0 && errno == EINTR);
        struct stat st {};
        if (m_fd >= 0 && (::fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode))) {
            ::close(m_fd);
            m_fd = -1;
            errno = EISDIR;
        }
        if (m_fd >= 0)
            m_count = static_cast<int>(std::min<off_t>(
                st.st_size / static_cast<off_t>(store::kRecordSize), store::kMaxRecords));
    }
    ~Reader() {
        if (m_fd >= 0) ::close(m_fd);
    }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    bool isOpen() const { return m_fd >= 0; }
    int count() const { return m_count; }
    bool read(int index, store::Record& record) const {
        return index >= 0 && index < m_count &&
               FRGET1A(record.data(), kSize, static_cast<uint16_t>(index), 1, m_fd) == 1;
    }

  private:
    int m_fd = -1;
    int m_count = 0;
};

}  // namespace

bool readCard(const std::string& path, int index, store::Record& record) {
    const Reader reader(path);
    return reader.isOpen() && reader.read(index, record);
}

int countCards(const std::string& path) {
    const Reader reader(path);
    return reader.isOpen() ? reader.count() : -1;
}

ChosenRecords::ChosenRecords() = default;

ChosenRecords::~ChosenRecords() { clear(); }

void ChosenRecords::clear() {
    if (!m_path.empty()) ::unlink(m_path.c_str());
    m_path.clear();
    m_count = 0;
}

bool ChosenRecords::choose(const std::string& dataFile, const std::vector<int>& indexes,
                           std::string* error) {
    if (indexes.empty()) {
        clear();
        return true;
    }
    if (!m_dir) {
        auto dir = std::make_unique<QTemporaryDir>();
        if (!dir->isValid()) {
            if (error) *error = "作業用のディレクトリを作れません。" + systemErrorText(errno);
            return false;
        }
        m_dir = std::move(dir);
    }
    const Reader reader(dataFile);
    if (!reader.isOpen()) {
        if (error) *error = "「" + dataFile + "」を開けません。" + systemErrorText(errno);
        return false;
    }
    // Each choice gets a new file, so the previous one stays whole until this one is done.
    const std::string path =
        m_dir->path().toStdString() + "/TEBOPRN" + std::to_string(++m_serial) + ".$WK";
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (error) *error = "作業ファイルを作れません。" + systemErrorText(errno);
        return false;
    }
    bool ok = true;
    store::Record record;
    for (int index : indexes) {
        errno = 0;
        if (!reader.read(index, record)) {
            if (error)
                *error = "「" + dataFile + "」のデータ" + std::to_string(index + 1) +
                         "件目を読めません。" + (errno ? systemErrorText(errno) : std::string());
            ok = false;
            break;
        }
        if (FILEWRITE(record.data(), kSize, 1, fd) != 1) {
            if (error) *error = "作業ファイルに書けません。" + systemErrorText(errno);
            ok = false;
            break;
        }
    }
    ::close(fd);
    if (!ok) {
        ::unlink(path.c_str());
        return false;
    }
    clear();
    m_path = path;
    m_count = static_cast<int>(indexes.size());
    return true;
}

}  // namespace tebo::prn
