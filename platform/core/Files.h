#pragma once
// Files named from outside (a command line, a cache, fontconfig) are opened here, and only when
// they are regular files. A FIFO, a device, a socket or a folder is refused before anything reads
// from it or writes to it: opening never blocks (O_NONBLOCK), the opened descriptor is checked
// (fstat), and the refusal says what the path names ("a FIFO, not a regular file").
#include <cstddef>
#include <string>

namespace orbel {

namespace plat {

// An open descriptor of a regular file, closed with the object.
class RegularFile {
public:
    enum class Access {
        Read,   // an existing file
        Write,  // a new file, or an existing regular one emptied first (never through a dangling link)
    };

    RegularFile() = default;
    ~RegularFile();
    RegularFile(RegularFile&& other) noexcept;
    RegularFile& operator=(RegularFile&& other) noexcept;
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;

    // Opens path; when that fails or path names anything but a regular file, the result is not
    // open and Error() says why.
    static RegularFile Open(const std::string& path, Access access);

    bool IsOpen() const { return FFd >= 0; }
    int Fd() const { return FFd; }
    // The file's size when it was opened.
    size_t Size() const { return FSize; }
    // Why the open failed: "No such file or directory", "a FIFO, not a regular file", ...
    const std::string& Error() const { return FError; }
    // Gives the descriptor away (to a stream that closes it).
    int Release();

private:
    int FFd = -1;
    size_t FSize = 0;
    std::string FError;
};

// The whole text of the regular file at path, at most maxBytes of it. False when it cannot be
// read, is not a regular file or is larger; `error` then says why.
bool ReadRegularFile(const std::string& path, size_t maxBytes, std::string& text, std::string& error);

}  // namespace plat

}  // namespace orbel
