#include "platform/graphics/shaping/FontFace.h"

#include FT_OUTLINE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H
#include <hb-ft.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "platform/core/Files.h"

namespace orbel {

namespace plat::text {

namespace {

// The face in a font file, only when the file is a regular one: a FIFO or a device named by a
// cache or a configuration would otherwise block the open or feed endless bytes. FreeType reads
// the file through the descriptor, which goes with the face: it closes the stream last, when the
// face is done or the open fails. The file is read, not mapped: a mapping would make every page
// near the ones FreeType looks at resident, several times what the tables it keeps take.
FT_Face OpenFontFile(FT_Library lib, const std::string& path, int index) {
    RegularFile file = RegularFile::Open(path, RegularFile::Access::Read);
    if (!file.IsOpen() || file.Size() == 0) return nullptr;
    auto* stream = new FT_StreamRec{};
    stream->size = static_cast<unsigned long>(file.Size());
    stream->descriptor.value = file.Release();
    // A read of count 0 is a seek, which always succeeds here; pread keeps no position.
    stream->read = [](FT_Stream s, unsigned long offset, unsigned char* buffer, unsigned long count) -> unsigned long {
        unsigned long done = 0;
        while (done < count) {
            const ssize_t got = ::pread(static_cast<int>(s->descriptor.value), buffer + done, count - done, off_t(offset + done));
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;
            done += static_cast<unsigned long>(got);
        }
        return done;
    };
    stream->close = [](FT_Stream s) {
        ::close(static_cast<int>(s->descriptor.value));
        delete s;
    };
    FT_Open_Args args{};
    args.flags = FT_OPEN_STREAM;
    args.stream = stream;
    FT_Face ft = nullptr;
    if (FT_Open_Face(lib, &args, index, &ft) != 0) return nullptr;
    return ft;
}

}  // namespace

std::unique_ptr<Face> OpenFace(ShapingLibrary& lib, const MatchResult& match,
                               const std::function<int32_t(FT_Face)>& sizeFor) {
    FT_Face ft = nullptr;
    if (match.File.empty() || !lib.FreeType() || !(ft = OpenFontFile(lib.FreeType(), match.File, match.Index)))
        return nullptr;
    auto face = std::make_unique<Face>();
    face->Ft.reset(ft);
    const int32_t em = sizeFor(ft);
    if (FT_Set_Pixel_Sizes(ft, static_cast<FT_UInt>(em), static_cast<FT_UInt>(em)) != 0) return nullptr;
    if (match.Matrix) {
        FT_Matrix matrix{(*match.Matrix)[0], (*match.Matrix)[1], (*match.Matrix)[2], (*match.Matrix)[3]};
        FT_Set_Transform(ft, &matrix, nullptr);
    }
    face->Embolden = match.Embolden;
    // The same strength FreeType's synthetic bold applies to the outline and the advance.
    if (match.Embolden) face->EmboldenAdvance = FT_MulFix(ft->units_per_EM, ft->size->metrics.y_scale) / 24;
    face->Hb.reset(hb_ft_font_create_referenced(ft));
    // Advances stay unhinted: glyphs are placed at sub-pixel positions.
    hb_ft_font_set_load_flags(face->Hb.get(), FT_LOAD_DEFAULT | FT_LOAD_NO_HINTING);
    face->Info = {match.File, (*lib.NextFaceSerial)++, StoredFaceOf(match, em)};
    return face;
}

GlyphImage Rasterise(const Face& f, uint32_t id, int32_t phase) {
    GlyphImage image;
    FT_Face face = f.Ft.get();
    // Light hinting snaps horizontal features to rows only, which keeps small text crisp
    // without changing widths, so sub-pixel placement stays exact.
    if (!face || FT_Load_Glyph(face, id, FT_LOAD_TARGET_LIGHT | FT_LOAD_NO_BITMAP) != 0) return image;
    FT_GlyphSlot slot = face->glyph;
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return image;
    if (f.Embolden) FT_GlyphSlot_Embolden(slot);
    FT_Outline_Translate(&slot->outline, phase * 64 / kSubpixelPhases, 0);
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return image;

    const FT_Bitmap& bm = slot->bitmap;
    image.Left = slot->bitmap_left;
    image.Top = slot->bitmap_top;
    image.Width = static_cast<int32_t>(bm.width);
    image.Height = static_cast<int32_t>(bm.rows);
    image.Coverage.resize(size_t(image.Width) * size_t(image.Height));
    for (int32_t y = 0; y < image.Height; ++y) {
        const unsigned char* src = bm.buffer + static_cast<ptrdiff_t>(y) * bm.pitch;
        uint8_t* dst = image.Coverage.data() + size_t(y) * size_t(image.Width);
        if (bm.pixel_mode == FT_PIXEL_MODE_GRAY) {
            std::memcpy(dst, src, size_t(image.Width));
        } else if (bm.pixel_mode == FT_PIXEL_MODE_MONO) {
            for (int32_t x = 0; x < image.Width; ++x) dst[x] = (src[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
        }
    }
    return image;
}

DesignMetrics DesignMetricsOf(FT_Face face) {
    DesignMetrics d;
    if (!face || face->units_per_EM == 0) return d;
    const double upem = face->units_per_EM;
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    // The cell is the one the original platform uses (the "Win" metrics), so that no glyph of
    // the face reaches out of it; faces without them use the horizontal header.
    if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
        d.Ascent = os2->usWinAscent / upem;
        d.Descent = os2->usWinDescent / upem;
    } else if (face->ascender - face->descender > 0) {
        d.Ascent = face->ascender / upem;
        d.Descent = -face->descender / upem;
    }
    if (face->underline_thickness > 0) d.UnderlineCentre = face->underline_position / upem;
    if (os2 && os2->version != 0xFFFF && os2->yStrikeoutSize > 0)
        d.StrikeCentre = (os2->yStrikeoutPosition + os2->yStrikeoutSize / 2.0) / upem;
    return d;
}

}  // namespace plat::text

}  // namespace orbel
