#include "platform/graphics/CacheFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

namespace orbel {

namespace plat::text {

std::string CacheFilePath(std::string_view name) {
    const char* cache = std::getenv("XDG_CACHE_HOME");
    std::string base;
    if (cache && cache[0] == '/') {
        base = cache;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || home[0] != '/') return {};
        base = std::string(home) + "/.cache";
    }
    std::string path = base + "/orbel/" + std::string(name);
    // The system takes no longer path: such a cache cannot exist, so there is none.
    if (path.size() >= PATH_MAX) return {};
    return path;
}

std::optional<std::string> ReadCacheFile(const std::string& path, size_t maxBytes) {
    if (path.empty()) return std::nullopt;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    std::string bytes;
    struct stat st {};
    const bool usable = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
                        (st.st_mode & (S_IWGRP | S_IWOTH)) == 0 && st.st_size > 0 &&
                        static_cast<uint64_t>(st.st_size) <= maxBytes;
    if (usable) {
        bytes.resize(static_cast<size_t>(st.st_size) + 1);  // one more: a file that grew is refused
        size_t got = 0;
        for (ssize_t n; got < bytes.size() && (n = ::read(fd, bytes.data() + got, bytes.size() - got)) != 0;) {
            if (n < 0) {
                if (errno == EINTR) continue;
                got = 0;
                break;
            }
            got += static_cast<size_t>(n);
        }
        bytes.resize(got == static_cast<size_t>(st.st_size) ? got : 0);
    }
    ::close(fd);
    if (bytes.empty()) return std::nullopt;
    return bytes;
}

namespace {

// Makes dir and its missing parents, each new one private to the user, one after the other from
// the root down, each relative to the folder above it (so the work grows with the path's length,
// not with its square). A path the system cannot take (PATH_MAX and longer) is refused at once,
// and so is one that runs through anything but folders (a FIFO is never opened: O_DIRECTORY).
bool MakeFolders(const std::string& dir) {
    if (dir.empty() || dir.front() != '/' || dir.size() >= PATH_MAX) return false;
    constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK;
    int at = ::open("/", kFlags);
    for (size_t start = 1; at >= 0 && start <= dir.size();) {
        const size_t slash = std::min(dir.find('/', start), dir.size());
        const std::string part = dir.substr(start, slash - start);
        start = slash + 1;
        if (part.empty()) continue;  // "//"
        int next = ::openat(at, part.c_str(), kFlags);
        if (next < 0 && errno == ENOENT && (::mkdirat(at, part.c_str(), 0700) == 0 || errno == EEXIST))
            next = ::openat(at, part.c_str(), kFlags);
        ::close(at);
        at = next;
    }
    if (at < 0) return false;
    ::close(at);
    return true;
}

}  // namespace

bool WriteCacheFile(const std::string& path, std::string_view bytes) {
    const size_t slash = path.rfind('/');
    if (path.empty() || slash == std::string::npos || !MakeFolders(path.substr(0, slash))) return false;
    std::string temp = path + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());  // mode 0600
    if (fd < 0) return false;
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    const bool written = ::close(fd) == 0 && done == bytes.size();
    if (!written || ::rename(temp.c_str(), path.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

uint64_t Fnv1a(std::string_view bytes) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char c : bytes) h = (h ^ c) * 0x100000001b3ull;
    return h;
}

}  // namespace plat::text

}  // namespace orbel
