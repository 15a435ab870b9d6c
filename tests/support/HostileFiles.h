#pragma once
// Paths that name anything but a regular file, for every entry point that opens a file given from
// outside: a FIFO, a folder, a character device, a socket, a dangling symbolic link and a link to
// the FIFO. Each says what a refusal must name. A call that waits on a FIFO is ended by opening
// the FIFO from the other side after a generous deadline, so that a fault fails the test instead
// of hanging it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <future>
#include <string>
#include <vector>

namespace orbel_test {

struct HostileFile {
    std::string kind;  // for traces
    std::string path;
    std::string says;  // what a refusal names
};

class HostileFiles {
public:
    HostileFiles() {
        FFolder = std::filesystem::temp_directory_path() /
                  ("orbel-hostile-" + std::to_string(::getpid()) + "-" + std::to_string(Counter()++));
        std::filesystem::create_directories(FFolder / "folder");
        const std::string fifo = (FFolder / "fifo").string();
        EXPECT_EQ(::mkfifo(fifo.c_str(), 0600), 0) << std::strerror(errno);
        FFifos.push_back(fifo);
        const std::string socketPath = (FFolder / "socket").string();
        FSocket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
        EXPECT_EQ(::bind(FSocket, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0) << socketPath;
        std::filesystem::create_symlink(FFolder / "missing", FFolder / "dangling");
        std::filesystem::create_symlink(FFolder / "fifo", FFolder / "link-to-fifo");
        FAll = {
            {"FIFO", fifo, "a FIFO, not a regular file"},
            {"folder", (FFolder / "folder").string(), "a folder, not a regular file"},
            {"character device", "/dev/null", "a character device, not a regular file"},
            {"endless device", "/dev/zero", "a character device, not a regular file"},
            {"socket", socketPath, "a socket, not a regular file"},
            {"dangling link", (FFolder / "dangling").string(), "a symbolic link to '" + (FFolder / "missing").string() + "', which does not exist"},
            {"link to a FIFO", (FFolder / "link-to-fifo").string(), "a FIFO, not a regular file"},
        };
        // A writer whose reader went away gets an error, not a signal that ends the test program.
        ::signal(SIGPIPE, SIG_IGN);
    }
    ~HostileFiles() {
        if (FSocket >= 0) ::close(FSocket);
        std::error_code ignored;
        std::filesystem::remove_all(FFolder, ignored);
    }
    HostileFiles(const HostileFiles&) = delete;
    HostileFiles& operator=(const HostileFiles&) = delete;

    const std::vector<HostileFile>& All() const { return FAll; }
    const std::filesystem::path& Folder() const { return FFolder; }

    // Runs fn (which opens one of the files) on a thread and returns what it returns. When it has
    // not returned after the deadline it is waiting on a FIFO: the FIFO is opened from the other
    // side until it returns, and the wait is a failure.
    template <class Fn>
    auto WithoutWaiting(Fn fn, std::chrono::seconds deadline = std::chrono::seconds(20)) const {
        auto result = std::async(std::launch::async, std::move(fn));
        if (result.wait_for(deadline) != std::future_status::ready) {
            ADD_FAILURE() << "the call waited on a FIFO for " << deadline.count() << " s";
            while (result.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
                for (const std::string& fifo : FFifos) {
                    const int fd = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
                    if (fd >= 0) ::close(fd);
                }
            }
        }
        return result.get();
    }

private:
    static int& Counter() {
        static int counter = 0;
        return counter;
    }

    std::filesystem::path FFolder;
    std::vector<std::string> FFifos;
    std::vector<HostileFile> FAll;
    int FSocket = -1;
};

}  // namespace orbel_test
