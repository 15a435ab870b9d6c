// PNG files: exact round trips with and without alpha, failures that leave no picture, and
// paths that name anything but a regular file, refused without waiting on them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "PixelCheck.h"
#include "platform/graphics/Png.h"
#include "support/HostileFiles.h"

using namespace orbel;

namespace {

namespace fs = std::filesystem;
using plat::Pixel;

fs::path OutDir() {
    const char* env = std::getenv("ORBEL_TEST_OUT");
    fs::path dir = env ? fs::path(env) : fs::temp_directory_path() / "orbel-test-out";
    fs::create_directories(dir / "png");
    return dir / "png";
}

// Every channel value occurs, in every position, with varied alpha.
plat::Surface Pattern(int32_t w, int32_t h) {
    plat::Surface s(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            s.Set(x, y, plat::MakePixel(uint8_t(x * 7 + y), uint8_t(x * 3 + y * 5), uint8_t(255 - x - y),
                                        uint8_t(x * 11 + y * 13)));
    return s;
}

TEST(Png, RoundTripWithAlphaIsExact) {
    const plat::Surface s = Pattern(37, 21);
    const std::string path = (OutDir() / "rgba.png").string();
    ASSERT_TRUE(plat::WritePng(s, path, true));
    plat::Surface back;
    ASSERT_TRUE(plat::ReadPng(path, back));
    ASSERT_EQ(back.Width(), 37);
    ASSERT_EQ(back.Height(), 21);
    EXPECT_TRUE(orbel_test::EveryPixel(back, {}, [&](int32_t x, int32_t y) { return s.At(x, y); }));
}

// Without alpha the colour survives exactly and reads back with alpha 0, as opaque drawing
// leaves it.
TEST(Png, RoundTripWithoutAlphaKeepsTheColour) {
    const plat::Surface s = Pattern(16, 9);
    const std::string path = (OutDir() / "rgb.png").string();
    ASSERT_TRUE(plat::WritePng(s, path));
    plat::Surface back;
    ASSERT_TRUE(plat::ReadPng(path, back));
    ASSERT_EQ(back.Width(), 16);
    ASSERT_EQ(back.Height(), 9);
    EXPECT_TRUE(orbel_test::EveryPixel(back, {}, [&](int32_t x, int32_t y) { return s.At(x, y) & 0x00FFFFFF; }));
}

TEST(Png, FailuresReportFalse) {
    const plat::Surface s = Pattern(4, 4);
    EXPECT_FALSE(plat::WritePng(s, (OutDir() / "no-such-dir" / "x.png").string()));
    EXPECT_FALSE(fs::exists(OutDir() / "no-such-dir"));
    EXPECT_FALSE(plat::WritePng(plat::Surface(), (OutDir() / "empty.png").string()));

    plat::Surface back = Pattern(2, 2);
    EXPECT_FALSE(plat::ReadPng((OutDir() / "missing.png").string(), back));
    EXPECT_EQ(back.Width(), 0);

    const fs::path junk = OutDir() / "junk.png";
    std::ofstream(junk) << "not a picture";
    back = Pattern(2, 2);
    EXPECT_FALSE(plat::ReadPng(junk.string(), back));
    EXPECT_TRUE(back.Pixels().empty());

    // A real file cut in half.
    const fs::path whole = OutDir() / "whole.png", half = OutDir() / "half.png";
    ASSERT_TRUE(plat::WritePng(Pattern(64, 64), whole.string(), true));
    fs::copy_file(whole, half, fs::copy_options::overwrite_existing);
    fs::resize_file(half, fs::file_size(whole) / 2);
    EXPECT_FALSE(plat::ReadPng(half.string(), back));
    EXPECT_TRUE(back.Pixels().empty());
}

// Writing to a FIFO waited for a reader; reading from one, for a writer. Neither happens, and
// the refusal says what the path names; nothing is made where a dangling link points.
TEST(Png, OnlyRegularFilesAreWrittenAndRead) {
    const orbel_test::HostileFiles files;
    const plat::Surface s = Pattern(4, 4);
    for (const orbel_test::HostileFile& f : files.All()) {
        SCOPED_TRACE(f.kind);
        std::string why;
        EXPECT_FALSE(files.WithoutWaiting([&] { return plat::WritePng(s, f.path, true, &why); }));
        EXPECT_EQ(why, f.says);
        plat::Surface back = Pattern(2, 2);
        EXPECT_FALSE(files.WithoutWaiting([&] { return plat::ReadPng(f.path, back); }));
        EXPECT_TRUE(back.Pixels().empty());
    }
    EXPECT_FALSE(fs::exists(files.Folder() / "missing"));
    // A regular file is replaced whole.
    const std::string path = (files.Folder() / "picture.png").string();
    std::ofstream(path) << std::string(100000, 'x');
    ASSERT_TRUE(plat::WritePng(s, path, true));
    plat::Surface back;
    ASSERT_TRUE(plat::ReadPng(path, back));
    EXPECT_EQ(back.Width(), 4);
}

}  // namespace
