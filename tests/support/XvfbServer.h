#pragma once
// A private X server for integration tests: Xvfb on a free display (it picks the number itself
// and reports it through -displayfd), DISPLAY pointing at it while it runs, stopped by its PID.
// XvfbTest is a fixture base that starts one server per test suite; its tests skip when Xvfb is
// not installed and fail when it is but does not start.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace orbel_test {

class XvfbServer {
public:
    static constexpr const char* Program = "Xvfb";
    static constexpr int StartTimeoutMs = 15000;

    // Whether Xvfb is on the PATH.
    static bool Installed() {
        const char* path = std::getenv("PATH");
        std::istringstream dirs(path ? path : "");
        for (std::string dir; std::getline(dirs, dir, ':');) {
            if (!dir.empty() && access((std::filesystem::path(dir) / Program).c_str(), X_OK) == 0)
                return true;
        }
        return false;
    }

    // screen: WIDTHxHEIGHTxDEPTH of its one screen.
    explicit XvfbServer(std::string screen = "1280x1024x24") : FScreen(std::move(screen)) { Start(); }
    ~XvfbServer() { Stop(); }
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    bool Running() const { return FPid > 0; }
    const std::string& DisplayName() const { return FDisplay; }

private:
    void Start() {
        int fds[2];
        if (pipe(fds) != 0) return;
        fcntl(fds[0], F_SETFD, FD_CLOEXEC);
        // Everything the child needs is made before fork: it only redirects and execs.
        const std::string fdText = std::to_string(fds[1]);
        const int devNull = open("/dev/null", O_RDWR | O_CLOEXEC);
        const pid_t pid = fork();
        if (pid == 0) {
            // The server goes with the test program, also when that is killed or crashes.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (devNull >= 0) {
                dup2(devNull, STDOUT_FILENO);
                dup2(devNull, STDERR_FILENO);
            }
            // -noreset: the server keeps its state when the last client goes, as between tests.
            execlp(Program, Program, "-displayfd", fdText.c_str(), "-screen", "0", FScreen.c_str(),
                   "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        if (devNull >= 0) close(devNull);
        close(fds[1]);
        if (pid < 0) {
            close(fds[0]);
            return;
        }
        FPid = pid;
        const std::optional<std::string> number = ReadLine(fds[0]);
        close(fds[0]);
        if (!number || number->empty()) {
            Stop();
            return;
        }
        FDisplay = ":" + *number;
        if (const char* previous = std::getenv("DISPLAY")) FPreviousDisplay = previous;
        setenv("DISPLAY", FDisplay.c_str(), 1);
    }

    // The display number the server writes once it listens; nothing if it ends or is too slow.
    static std::optional<std::string> ReadLine(int fd) {
        std::string line;
        for (;;) {
            pollfd ready{fd, POLLIN, 0};
            if (poll(&ready, 1, StartTimeoutMs) <= 0) return std::nullopt;
            char c = 0;
            if (read(fd, &c, 1) != 1) return std::nullopt;
            if (c == '\n') return line;
            line += c;
        }
    }

    void Stop() {
        if (FPid <= 0) return;
        kill(FPid, SIGTERM);
        int status = 0;
        waitpid(FPid, &status, 0);
        FPid = -1;
        if (FDisplay.empty()) return;
        if (FPreviousDisplay)
            setenv("DISPLAY", FPreviousDisplay->c_str(), 1);
        else
            unsetenv("DISPLAY");
    }

    pid_t FPid = -1;
    std::string FDisplay;
    std::optional<std::string> FPreviousDisplay;
    std::string FScreen;
};

// One server for all tests of a suite.
class XvfbTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (XvfbServer::Installed()) Server() = std::make_unique<XvfbServer>();
    }
    static void TearDownTestSuite() { Server().reset(); }

    void SetUp() override {
        if (!XvfbServer::Installed()) GTEST_SKIP() << "Xvfb is not installed";
        ASSERT_TRUE(Server() && Server()->Running()) << "Xvfb is installed but did not start";
    }

    static std::unique_ptr<XvfbServer>& Server() {
        static std::unique_ptr<XvfbServer> server;
        return server;
    }
};

}  // namespace orbel_test
