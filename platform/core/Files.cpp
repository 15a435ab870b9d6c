#include "platform/core/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <utility>

namespace orbel {

namespace plat {

namespace {

// What a file that is not regular is, as a message names it.
std::string NotRegular(mode_t mode) {
    const char* kind = S_ISFIFO(mode)   ? "a FIFO"
                       : S_ISDIR(mode)  ? "a folder"
                       : S_ISCHR(mode)  ? "a character device"
                       : S_ISBLK(mode)  ? "a block device"
                       : S_ISSOCK(mode) ? "a socket"
                                        : "a special file";
    return std::string(kind) + ", not a regular file";
}

// Why path cannot be opened, given the errno of the attempt: what it names when that is not a
// regular file, where a symbolic link leads when that is missing, else the system's words.
std::string Describe(const std::string& path, int error) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return NotRegular(st.st_mode);
    if (error == ENOENT && ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        char target[512];
        const ssize_t n = ::readlink(path.c_str(), target, sizeof target);
        std::string shown = n > 0 ? std::string(target, size_t(n)) : std::string("?");
        if (n == ssize_t(sizeof target)) shown += "...";
        return "a symbolic link to '" + shown + "', which does not exist";
    }
    return std::strerror(error);
}

}  // namespace

RegularFile::~RegularFile() {
    if (FFd >= 0) ::close(FFd);
}

RegularFile::RegularFile(RegularFile&& other) noexcept
    : FFd(std::exchange(other.FFd, -1)), FSize(other.FSize), FError(std::move(other.FError)) {}

RegularFile& RegularFile::operator=(RegularFile&& other) noexcept {
    if (this != &other) {
        if (FFd >= 0) ::close(FFd);
        FFd = std::exchange(other.FFd, -1);
        FSize = other.FSize;
        FError = std::move(other.FError);
    }
    return *this;
}

int RegularFile::Release() { return std::exchange(FFd, -1); }

RegularFile RegularFile::Open(const std::string& path, Access access) {
    RegularFile file;
    // Looked at first, so that a device is not even opened (opening some has effects of its own).
    struct stat st {};
    const bool exists = ::stat(path.c_str(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) {
        file.FError = NotRegular(st.st_mode);
        return file;
    }
    // Nor is a file made where a dangling link points: that is rarely what the link's maker meant.
    if (!exists && errno == ENOENT && access == Access::Write && ::lstat(path.c_str(), &st) == 0 &&
        S_ISLNK(st.st_mode)) {
        file.FError = Describe(path, ENOENT);
        return file;
    }
    // O_NONBLOCK: a FIFO put in its place meanwhile does not wait for a writer or a reader.
    const int flags = O_CLOEXEC | O_NONBLOCK | O_NOCTTY | (access == Access::Read ? O_RDONLY : O_WRONLY | O_CREAT);
    const int fd = ::open(path.c_str(), flags, 0666);
    if (fd < 0) {
        file.FError = Describe(path, errno);
        return file;
    }
    if (::fstat(fd, &st) != 0) {
        file.FError = std::strerror(errno);
        ::close(fd);
        return file;
    }
    if (!S_ISREG(st.st_mode)) {
        file.FError = NotRegular(st.st_mode);
        ::close(fd);
        return file;
    }
    if (access == Access::Write && st.st_size > 0 && ::ftruncate(fd, 0) != 0) {
        file.FError = std::strerror(errno);
        ::close(fd);
        return file;
    }
    file.FFd = fd;
    file.FSize = access == Access::Read ? size_t(st.st_size) : 0;
    return file;
}

bool ReadRegularFile(const std::string& path, size_t maxBytes, std::string& text, std::string& error) {
    text.clear();
    RegularFile file = RegularFile::Open(path, RegularFile::Access::Read);
    if (!file.IsOpen()) {
        error = file.Error();
        return false;
    }
    const auto tooLarge = [&] {
        error = "larger than " + (maxBytes >= (1u << 20) && maxBytes % (1u << 20) == 0
                                      ? std::to_string(maxBytes >> 20) + " MiB"
                                      : std::to_string(maxBytes) + " bytes");
        text.clear();
        return false;
    };
    if (file.Size() > maxBytes) return tooLarge();
    // The size is a hint only: the file may grow or shrink while it is read. The bytes go
    // straight into the text, which grows by blocks; one byte more than the bound tells a file
    // that grew past it.
    constexpr size_t kBlock = 1 << 16;
    const size_t cap = maxBytes < SIZE_MAX ? maxBytes + 1 : maxBytes;
    size_t used = 0;
    for (;;) {
        if (used == text.size()) text.resize(std::min(std::max(used + kBlock, file.Size() + 1), cap));
        const ssize_t got = ::read(file.Fd(), text.data() + used, text.size() - used);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            error = std::strerror(errno);
            text.clear();
            return false;
        }
        used += size_t(got);
        if (used > maxBytes) return tooLarge();
        if (got == 0) {
            text.resize(used);
            return true;
        }
    }
}

}  // namespace plat

}  // namespace orbel
