// The file operations of the platform as the operating system gives them.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <system_error>

#include "platform/platform.h"

namespace kelvor {

bool Platform::WriteFileBytes(const std::filesystem::path& file,
                              std::span<const std::uint8_t> bytes, bool toDisk) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    bool ok = true;
    std::size_t done = 0;
    while (ok && done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            ok = false;
        }
    }
    // The bytes are on the disk before the file is named as the record: a crash after the
    // rename never finds a name on a file whose content was still in the cache.
    if (ok && toDisk && ::fsync(fd) != 0) ok = false;
    if (::close(fd) != 0) ok = false;
    return ok;
}

bool Platform::ReplaceFile(const std::filesystem::path& from, const std::filesystem::path& to,
                           bool toDisk) {
    if (::rename(from.c_str(), to.c_str()) != 0) return false;
    if (!toDisk) return true;
    // The new name itself is made lasting by flushing the directory that holds it.
    const std::filesystem::path dir = to.has_parent_path() ? to.parent_path() : ".";
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
    return true;
}

void Platform::RemoveFile(const std::filesystem::path& file) {
    std::error_code ec;
    std::filesystem::remove(file, ec);
}

}  // namespace kelvor
