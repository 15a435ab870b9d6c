// The demo when it cannot have a display: it says which of no DISPLAY, a display that cannot be
// opened or one it cannot draw on it met, and fails with a non-zero exit status.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/XvfbServer.h"

namespace orbel_test {
namespace {

namespace fs = std::filesystem;

struct DemoRun {
    int status;          // the exit status, -1 when it did not exit by itself
    std::string errors;  // what it wrote to standard error
};

// Runs the demo with `environment` (assignments or `-u NAME` for env) until it ends, at most 20 s.
DemoRun RunDemo(const std::string& environment) {
    const fs::path err = fs::temp_directory_path() / ("orbel-demo-errors-" + std::to_string(::getpid()));
    const std::string command =
        "env -u ORBEL_HEADLESS " + environment + " timeout 20 " + ORBEL_DEMO_PATH + " 2>" + err.string();
    const int raw = std::system(command.c_str());
    std::ifstream in(err);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    fs::remove(err);
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, text};
}

TEST(DemoWithoutDisplay, SaysWhyAndFails) {
    const struct {
        const char* environment;
        const char* says;
    } cases[] = {
        {"-u DISPLAY", "Cannot open the display: DISPLAY is not set"},
        {"DISPLAY=", "Cannot open the display: DISPLAY is not set"},
        {"DISPLAY=:997", "Cannot open the display: the display :997 cannot be opened"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.environment);
        const DemoRun run = RunDemo(c.environment);
        EXPECT_EQ(run.status, 1) << run.errors;
        EXPECT_NE(run.errors.find(c.says), std::string::npos) << run.errors;
    }
}

TEST(DemoWithoutDisplay, SaysThatADisplayOfSixteenBitsCannotBeUsed) {
    if (!XvfbServer::Installed()) GTEST_SKIP() << "Xvfb is not installed";
    XvfbServer server("640x480x16");
    ASSERT_TRUE(server.Running());
    const DemoRun run = RunDemo("DISPLAY=" + server.DisplayName());
    EXPECT_EQ(run.status, 1) << run.errors;
    EXPECT_NE(run.errors.find("Cannot open the display: the display " + server.DisplayName() +
                              " has no 24-bit TrueColor visual (its default depth is 16 bits)"),
              std::string::npos)
        << run.errors;
}

}  // namespace
}  // namespace orbel_test
