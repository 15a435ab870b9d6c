// TCanvas (colours selected into the device context, calls made), the recording device
// context itself, and TBitmap (size, canvas, loading 32-bit images from named resources).
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "PixelCheck.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Resources.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "support/RecordingDC.h"

using namespace orbel;

namespace {

using orbel_test::kBackground;
using orbel_test::OnlyRectPainted;
using plat::Pixel;

// ---- TCanvas ----------------------------------------------------------------------------------

class CanvasTest : public testing::Test {
protected:
    // The order of these members matters: the context is built on the surface and the canvas on
    // the context, and they are destroyed in the reverse order.
    plat::Surface surface{16, 12, kBackground};
    orbel_test::RecordingDC dc{surface};
    TCanvas canvas{&dc};
};

TEST_F(CanvasTest, HandleSelectsPenBrushAndFont) {
    canvas.Pen->Color = clRed;
    canvas.Brush->Color = clBtnFace;
    canvas.Font->SetName("Segoe UI");
    canvas.Font->SetHeight(-12);
    canvas.Font->SetStyle(fsBold);
    canvas.Font->SetColor(clGrayText);
    // Asking for the handle is what passes the pen, brush and font on to the context. The
    // assignments above change the canvas alone, so the checks on dc have to come after this call.
    ASSERT_EQ(canvas.Handle(), &dc);
    EXPECT_EQ(dc.PenColor, clRed);
    EXPECT_EQ(dc.BrushColor, clBtnFace);
    EXPECT_EQ(dc.Font, canvas.Font->Attributes());
    EXPECT_EQ(dc.Font.Name, "Segoe UI");
    EXPECT_EQ(dc.TextColor, clGrayText);
}

TEST_F(CanvasTest, DrawingUsesAndKeepsTheColoursLastSet) {
    canvas.Brush->Color = clBlue;
    canvas.FillRect({1, 1, 5, 4});
    canvas.Brush->Color = clLime;  // not drawn with yet: the context keeps blue
    EXPECT_EQ(dc.BrushColor, clBlue);
    // A frame is drawn with the brush, not the pen, so this call is what brings lime into the
    // context.
    canvas.FrameRect({6, 1, 10, 4});
    EXPECT_EQ(dc.BrushColor, clLime);

    canvas.Pen->Color = clRed;
    canvas.MoveTo(0, 8);
    // The end point is not drawn but becomes the pen position: pixels 0 to 3 of row 8 turn red,
    // (4, 8) keeps the background, and PenPos is (4, 8).
    canvas.LineTo(4, 8);
    EXPECT_EQ(dc.PenColor, clRed);
    EXPECT_EQ(dc.PenPos, (TPoint{4, 8}));

    // The sizes are asserted before indexing, so a missing record ends the test instead of reading
    // past the end of the vector.
    ASSERT_EQ(dc.Fills.size(), 1u);
    EXPECT_EQ(dc.Fills[0].Rect, (TRect{1, 1, 5, 4}));
    EXPECT_EQ(dc.Fills[0].Color, clBlue);
    ASSERT_EQ(dc.Frames.size(), 1u);
    EXPECT_EQ(dc.Frames[0].Color, clLime);
    ASSERT_EQ(dc.Lines.size(), 1u);
    EXPECT_EQ(dc.Lines[0].From, (TPoint{0, 8}));
    EXPECT_EQ(dc.Lines[0].PenColor, clRed);
    const std::vector<orbel_test::Call> order = {orbel_test::Call::FillRect, orbel_test::Call::FrameRect, orbel_test::Call::MoveTo,
                                           orbel_test::Call::LineTo};
    EXPECT_EQ(dc.Kinds(), order);

    // And the calls were drawn for real.
    EXPECT_EQ(surface.At(1, 1), plat::ColorToPixel(clBlue));
    EXPECT_EQ(surface.At(6, 1), plat::ColorToPixel(clLime));
    // Inside the frame: {6, 1, 10, 4} covers columns 6 to 9 and rows 1 to 3, and its border is one
    // pixel wide.
    EXPECT_EQ(surface.At(7, 2), kBackground);
    EXPECT_EQ(surface.At(3, 8), plat::ColorToPixel(clRed));
    EXPECT_EQ(surface.At(4, 8), kBackground);
}

TEST(Canvas, WithoutAHandleDrawingDoesNothing) {
    TCanvas canvas;
    EXPECT_EQ(canvas.Handle(), nullptr);
    canvas.FillRect({0, 0, 5, 5});
    canvas.FrameRect({0, 0, 5, 5});
    canvas.MoveTo(1, 1);
    canvas.LineTo(4, 4);

    plat::Surface surface(8, 8, kBackground);
    orbel_test::RecordingDC dc(surface);
    canvas.SetHandle(&dc);
    canvas.LineTo(3, 0);  // the pen starts where the context's pen is, not where the canvas was moved
    EXPECT_EQ(dc.Lines.at(0).From, (TPoint{0, 0}));
    // The default pen is black. From x = 0 up to but not including x = 3, the line fills just the
    // 3 x 1 rectangle checked here.
    EXPECT_TRUE(OnlyRectPainted(surface, {0, 0, 3, 1}, plat::ColorToPixel(clBlack)));
}

// ---- RecordingDC ------------------------------------------------------------------------------

TEST(RecordingDC, RecordsGradientAndBlendCallsAndDrawsThem) {
    plat::Surface surface(10, 10, kBackground), source(2, 2, 0xFF010203);
    orbel_test::RecordingDC dc(surface);
    TDeviceContext src(source);
    dc.Origin = {1, 1};
    // Vertex colours have 16 bits per channel, and 0xFF00 corresponds to 255 in a pixel. The
    // gradient runs from red at the top to blue at the bottom.
    const TRIVERTEX v[] = {{0, 0, 0xFF00, 0, 0, 0}, {4, 3, 0, 0, 0xFF00, 0}};
    const GRADIENT_RECT g{0, 1};
    EXPECT_TRUE(GdiGradientFill(&dc, v, 2, &g, 1, GRADIENT_FILL_RECT_V));
    // Index 5 points past the two vertices, so the call is refused. It is still recorded, with
    // Result false, which is why two gradients are expected below.
    const GRADIENT_RECT bad{0, 5};
    EXPECT_FALSE(GdiGradientFill(&dc, v, 2, &bad, 1, GRADIENT_FILL_RECT_H));
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    EXPECT_TRUE(GdiAlphaBlend(&dc, 6, 6, 2, 2, &src, 0, 0, 2, 2, blend));

    ASSERT_EQ(dc.Gradients.size(), 2u);
    const orbel_test::GradientCall& first = dc.Gradients[0];
    ASSERT_EQ(first.Vertices.size(), 2u);
    EXPECT_EQ(first.Vertices[1].x, 4);
    EXPECT_EQ(first.Vertices[1].Blue, 0xFF00);
    ASSERT_EQ(first.Rects.size(), 1u);
    EXPECT_EQ(first.Rects[0].LowerRight, 1u);
    EXPECT_EQ(first.Mode, GRADIENT_FILL_RECT_V);
    EXPECT_TRUE(first.Result);
    // Records keep the coordinates as the caller passed them, with the origin stored beside them:
    // the blend's X stays 6 although it is drawn at column 7.
    EXPECT_EQ(first.Origin, (TPoint{1, 1}));
    EXPECT_FALSE(dc.Gradients[1].Result);
    ASSERT_EQ(dc.Blends.size(), 1u);
    EXPECT_EQ(dc.Blends[0].Source, &src);
    EXPECT_EQ(dc.Blends[0].X, 6);
    EXPECT_EQ(dc.Blends[0].Blend.AlphaFormat, AC_SRC_ALPHA);

    // With the origin at (1, 1), the 4 x 3 gradient covers columns 1 to 4 and rows 1 to 3 of the
    // surface, and the blend at (6, 6) starts at (7, 7).
    EXPECT_EQ(surface.At(1, 1), plat::MakePixel(255, 0, 0));  // the gradient's first row
    EXPECT_EQ(surface.At(1, 3), plat::MakePixel(0, 0, 255));  // its last row
    EXPECT_EQ(surface.At(7, 7), Pixel{0xFF010203});           // the blended source

    dc.ClearRecords();
    EXPECT_TRUE(dc.Kinds().empty());
    EXPECT_TRUE(dc.Gradients.empty());
}

// ---- TBitmap ----------------------------------------------------------------------------------

// Sizes come from outside (descriptions, properties): beyond 16384 a side or 64 Mi pixels in all an
// image is refused before anything is allocated, and the one there stays as it was.
TEST(Bitmap, SizesBeyondTheLimitAreRefusedAndKeepTheImage) {
    // 16384 x 4096 is exactly 67108864 pixels, and one more row exceeds the limit. 65536 x 65536
    // is 2^32, which would wrap to 0 in 32-bit arithmetic. Each side is also limited by itself: 0
    // x INT_MAX has no pixels and is refused all the same. Negative sides pass the check, so -1 x
    // 20000 fails on its height alone.
    const struct {
        int32_t width, height;
        bool allowed;
    } cases[] = {
        {16384, 4096, true},   {4096, 16384, true},  {8192, 8192, true},   {0, INT_MAX, false},
        {16385, 1, false},     {1, 16385, false},    {16384, 4097, false}, {65536, 65536, false},
        {INT_MAX, INT_MAX, false}, {INT_MIN, INT_MIN, true}, {-1, 20000, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        EXPECT_EQ(plat::SurfaceSizeAllowed(c.width, c.height), c.allowed);
        if (c.allowed) {
            // Allowed sizes go through the check alone and no bitmap is made: at four bytes a
            // pixel the largest would take 256 MiB.
            EXPECT_NO_THROW(plat::CheckSurfaceSize("An image", c.width, c.height));
            continue;
        }
        TBitmap bmp;
        // Gives the bitmap a size that the refused call below must leave in place.
        bmp.SetSize(3, 2);
        try {
            bmp.SetSize(c.width, c.height);
            ADD_FAILURE() << "no error";
        } catch (const EOutOfMemory& e) {
            EXPECT_EQ(e.Message(), "An image of " + std::to_string(c.width) + " x " + std::to_string(c.height) +
                                       " pixels is too large (at most 16384 pixels a side and 67108864 pixels in all)");
        }
        EXPECT_EQ(bmp.Width(), 3);
        EXPECT_EQ(bmp.Height(), 2);
    }
}

TEST(Bitmap, SetSizeClearsAndTheCanvasDrawsIntoIt) {
    TBitmap bmp;
    EXPECT_EQ(bmp.Width(), 0);
    // The sides are set one at a time, so the bitmap passes through 6 x 0. The width has to
    // survive that step without any pixels to hold it.
    bmp.SetWidth(6);
    bmp.SetHeight(4);
    ASSERT_EQ(bmp.Width(), 6);
    ASSERT_EQ(bmp.Height(), 4);
    bmp.Canvas()->Brush->Color = clRed;
    // Reaches past all four edges; the fill is clipped to the 6 x 4 image.
    bmp.Canvas()->FillRect({-1, -1, 100, 100});
    EXPECT_EQ(bmp.Pixel(5, 3), plat::ColorToPixel(clRed));

    // A new size clears every pixel and lets the canvas reach the whole new area.
    bmp.Canvas()->Handle()->SetClip({0, 0, 1, 1});
    // If the 1 x 1 clip set just before outlived the resize, the fill below would reach a single
    // pixel instead of the full 9 x 7.
    bmp.SetSize(9, 7);
    EXPECT_TRUE(orbel_test::EveryPixel(bmp.Surface(), {}, [](int32_t, int32_t) { return Pixel{0}; }));
    bmp.Canvas()->FillRect({0, 0, 9, 7});
    EXPECT_TRUE(OnlyRectPainted(bmp.Surface(), {0, 0, 9, 7}, plat::ColorToPixel(clRed)));
}

// A header-less 32-bit image as a resource holds it: the 40-byte header, then the rows.
struct DibHeader {
    uint32_t Size = 40;
    int32_t Width = 0;
    int32_t Height = 0;
    uint16_t Planes = 1;
    uint16_t BitCount = 32;
    uint32_t Compression = 0;
};

// Builds the image byte by byte. headerBytes is how much header is really written and h.Size is
// what the header claims, so the two can disagree for the malformed cases.
std::vector<unsigned char> Dib(DibHeader h, const std::vector<Pixel>& rowsInFileOrder, size_t headerBytes = 40) {
    std::vector<unsigned char> out(headerBytes, 0);
    auto put = [&](size_t at, uint32_t v, int bytes) {
        // Lowest byte first, whatever the byte order of the machine. A height of -2 is cast to
        // 0xFFFFFFFE beforehand and is stored as FE FF FF FF.
        for (int i = 0; i < bytes; ++i) out[at + size_t(i)] = uint8_t(v >> (8 * i));
    };
    put(0, h.Size, 4);
    put(4, uint32_t(h.Width), 4);
    put(8, uint32_t(h.Height), 4);
    put(12, h.Planes, 2);
    put(14, h.BitCount, 2);
    put(16, h.Compression, 4);
    for (Pixel p : rowsInFileOrder)
        for (int i = 0; i < 4; ++i) out.push_back(uint8_t(p >> (8 * i)));
    // Four bytes a pixel keep each row a multiple of four, so no padding is needed between rows.
    // 0x80402010 is stored as 10 20 40 80.
    return out;
}

// 3 x 2 pixels; premultiplied values must come through unchanged.
const Pixel kTop[] = {0xFF0000FF, 0x80402010, 0x00000000};
const Pixel kBottom[] = {0x11223344, 0xFFFFFFFF, 0x7F7F0000};
// A positive height stores the bottom row first, a negative one the top row first. Both orders
// describe the same picture, so one set of expected pixels serves every image.
const std::vector<Pixel> kBottomFirst = {kBottom[0], kBottom[1], kBottom[2], kTop[0], kTop[1], kTop[2]};
const std::vector<Pixel> kTopFirst = {kTop[0], kTop[1], kTop[2], kBottom[0], kBottom[1], kBottom[2]};

const std::vector<unsigned char> kBottomUp = Dib({40, 3, 2}, kBottomFirst);
const std::vector<unsigned char> kTopDown = Dib({40, 3, -2}, kTopFirst);
// The pixels begin where the header says it ends, at byte 124. A loader that assumed 40 would read
// header zeros as pixels.
const std::vector<unsigned char> kLongHeader = Dib({124, 3, 2}, kBottomFirst, 124);
const std::vector<unsigned char> kTrailingBytes = [] {
    auto d = Dib({40, 3, 2}, kBottomFirst);
    d.insert(d.end(), {1, 2, 3});
    return d;
}();

// Must stay below the images: objects at namespace scope in one file are initialised in order of
// definition, so registrations placed higher up would refer to vectors that are not built yet.
const plat::ResourceRegistration kRegistrations[] = {
    {"TEST_BOTTOMUP", kBottomUp},
    {"Test_TopDown", kTopDown},
    {"TEST_LONGHEADER", kLongHeader},
    {"TEST_TRAILING", kTrailingBytes},
};

TEST(Bitmap, LoadsImagesFromResources) {
    // The spelling differs from most of the registered names in case, since resource names are
    // matched without regard to it.
    for (const char* name : {"test_bottomup", "TEST_TOPDOWN", "Test_LongHeader", "TEST_TRAILING"}) {
        SCOPED_TRACE(name);
        TBitmap bmp;
        bmp.LoadFromResourceName(name);
        ASSERT_EQ(bmp.Width(), 3);
        ASSERT_EQ(bmp.Height(), 2);
        for (int32_t x = 0; x < 3; ++x) {
            EXPECT_EQ(bmp.Pixel(x, 0), kTop[x]) << x;
            EXPECT_EQ(bmp.Pixel(x, 1), kBottom[x]) << x;
        }
        // The canvas covers the loaded image.
        bmp.Canvas()->FillRect({0, 0, 3, 2});
        // A new canvas has a white brush, so the last pixel turns white only if the fill reaches
        // the far corner.
        EXPECT_EQ(bmp.Pixel(2, 1), plat::ColorToPixel(clWhite));
    }
}

TEST(Bitmap, MissingResourceNamesIt) {
    TBitmap bmp;
    try {
        bmp.LoadFromResourceName("NoSuchImage");
        FAIL() << "no exception";
    } catch (const EResNotFound& e) {
        // The message repeats the name as the caller spelled it.
        EXPECT_EQ(e.Message(), "Resource NoSuchImage not found");
    }
}

// Takes the bytes by value, so cutting them leaves the shared image that was passed in untouched.
std::vector<unsigned char> Truncated(std::vector<unsigned char> d, size_t size) {
    d.resize(size);
    return d;
}

// The complete image is 40 + 24 = 64 bytes, so the first three are cut to 20, 63 and 60. The width
// 0x40000001 times four bytes is 0x100000004, which wraps to 4 in 32 bits and would then seem to
// fit the 24 bytes of pixels. The initialisers follow the field order of DibHeader: size, width,
// height, planes, bits, compression.
const std::vector<unsigned char> kMalformed[] = {
    Truncated(kBottomUp, 20),                                   // header cut short
    Truncated(kBottomUp, kBottomUp.size() - 1),                 // last pixel cut short
    Truncated(kBottomUp, 40 + 4 * 5),                           // a pixel missing
    Dib({40, 3, 2, 1, 24}, kBottomFirst),                       // 24 bits per pixel
    Dib({40, 3, 2, 1, 32, 3}, kBottomFirst),                    // compressed (bit fields)
    Dib({40, 3, 2, 0}, kBottomFirst),                           // no planes
    Dib({40, 0, 2}, kBottomFirst),                              // no width
    Dib({40, -3, 2}, kBottomFirst),                             // negative width
    Dib({40, 3, 0}, kBottomFirst),                              // no height
    Dib({40, INT_MAX, INT_MAX}, kBottomFirst),                  // absurd size, little data
    Dib({40, 1, INT_MIN}, kBottomFirst),                        // height with no positive counterpart
    Dib({40, 0x40000001, 1}, kBottomFirst),                     // width whose row size wraps 32 bits
    Dib({12, 3, 2}, kBottomFirst),                              // header too small
    Dib({1000, 3, 2}, kBottomFirst),                            // header larger than the data
    Dib({0xFFFFFFFF, 3, 2}, kBottomFirst),                      // header size near 2^32
};

const plat::ResourceRegistration kMalformedRegistrations[] = {
    {"BAD0", kMalformed[0]},   {"BAD1", kMalformed[1]},   {"BAD2", kMalformed[2]},   {"BAD3", kMalformed[3]},
    {"BAD4", kMalformed[4]},   {"BAD5", kMalformed[5]},   {"BAD6", kMalformed[6]},   {"BAD7", kMalformed[7]},
    {"BAD8", kMalformed[8]},   {"BAD9", kMalformed[9]},   {"BAD10", kMalformed[10]}, {"BAD11", kMalformed[11]},
    {"BAD12", kMalformed[12]}, {"BAD13", kMalformed[13]}, {"BAD14", kMalformed[14]},
};

TEST(Bitmap, MalformedResourcesRaiseReadErrorAndKeepTheImage) {
    // An image added to one array without a matching entry in the other stops the build. The
    // number in each name must also equal the index, because the loop puts the name together from
    // it.
    static_assert(std::size(kMalformed) == std::size(kMalformedRegistrations));
    for (size_t i = 0; i < std::size(kMalformed); ++i) {
        const std::string name = "BAD" + std::to_string(i);
        SCOPED_TRACE(name);
        TBitmap bmp;
        // Loads a good image first, so that the failed load has something to damage. Afterwards
        // the size and one pixel from each row must be unchanged.
        bmp.LoadFromResourceName("TEST_BOTTOMUP");
        EXPECT_THROW(bmp.LoadFromResourceName(name), EReadError);
        ASSERT_EQ(bmp.Width(), 3);
        ASSERT_EQ(bmp.Height(), 2);
        EXPECT_EQ(bmp.Pixel(1, 0), kTop[1]);
        EXPECT_EQ(bmp.Pixel(2, 1), kBottom[2]);
    }
}

}  // namespace
