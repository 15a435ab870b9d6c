// Laying out a line: its characters decoded, each given a face, a script and a direction, cut
// into runs where any of them changes, the runs put in visual order and each shaped.
#include "platform/core/Utf8.h"
#include "platform/graphics/shaping/ShapingFont.h"
#include "platform/graphics/shaping/TextRuns.h"
#include "platform/graphics/VisualOrder.h"

namespace orbel {

namespace plat::text {

namespace {

// The code points of a line with their byte offsets; a malformed sequence is U+FFFD.
LineChars Decode(std::string_view text) {
    LineChars line;
    line.Cps.reserve(text.size());
    line.Offsets.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        line.Offsets.push_back(static_cast<uint32_t>(i));
        line.Cps.push_back(utf8::DecodeOrReplace(text, i));
        line.Bidi = line.Bidi || NeedsBidi(line.Cps.back());
    }
    return line;
}

// The embedding level of each character; all 0 for a line that is plainly left to right.
void ResolveDirections(LineChars& line) {
    if (line.Bidi) ResolveLevels(line.Cps, line.Levels);
    else line.Levels.assign(line.Cps.size(), 0);
}

// Runs of one level, script and face, in logical order.
std::vector<Run> SplitRuns(const LineChars& line) {
    std::vector<Run> runs;
    const size_t n = line.Cps.size();
    size_t start = 0;
    for (size_t i = 1; i <= n; ++i)
        if (i == n || line.Levels[i] != line.Levels[start] || line.Scripts[i] != line.Scripts[start] ||
            line.Faces[i] != line.Faces[start]) {
            runs.push_back({start, i});
            start = i;
        }
    return runs;
}

std::vector<uint8_t> LevelsOf(const LineChars& line, const std::vector<Run>& runs) {
    std::vector<uint8_t> levels;
    levels.reserve(runs.size());
    for (const Run& r : runs) levels.push_back(line.Levels[r.Start]);
    return levels;
}

}  // namespace

LineLayout ShapingFont::LayOut(std::string_view text) {
    LineLayout out;
    if (text.empty()) return out;
    LineChars line = Decode(text);
    ChooseFaces(line);
    ResolveScripts(hb_unicode_funcs_get_default(), line.Cps, line.Scripts);
    ResolveDirections(line);
    const std::vector<Run> runs = SplitRuns(line);
    for (size_t index : VisualOrder(LevelsOf(line, runs))) ShapeRun(line, runs[index], out);
    return out;
}

// Shapes one run with the whole line as context and appends its glyphs, in visual order, at
// the end of out. Clusters become byte offsets of the line.
void ShapingFont::ShapeRun(const LineChars& line, const Run& run, LineLayout& out) {
    const std::span<const uint32_t> cps = line.Cps;
    const size_t start = run.Start, end = run.End;
    const uint16_t faceIndex = line.Faces[start];
    const bool rtl = line.Levels[start] & 1;
    const hb_script_t script = line.Scripts[start];
    const Face& face = *Faces[faceIndex];
    hb_buffer_t* buf = Lib->Buffer.get();
    hb_buffer_clear_contents(buf);
    unsigned flags = HB_BUFFER_FLAG_DEFAULT;
    if (start == 0) flags |= HB_BUFFER_FLAG_BOT;
    if (end == cps.size()) flags |= HB_BUFFER_FLAG_EOT;
    hb_buffer_set_flags(buf, static_cast<hb_buffer_flags_t>(flags));
    hb_buffer_add_utf32(buf, cps.data(), static_cast<int>(cps.size()), static_cast<unsigned>(start),
                        static_cast<int>(end - start));
    hb_buffer_set_direction(buf, rtl ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    if (IsRealScript(script)) hb_buffer_set_script(buf, script);
    if (Language != HB_LANGUAGE_INVALID) hb_buffer_set_language(buf, Language);
    hb_buffer_guess_segment_properties(buf);
    hb_shape(face.Hb.get(), buf, nullptr, 0);

    unsigned count = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &count);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &count);
    out.Glyphs.reserve(out.Glyphs.size() + count);
    for (unsigned i = 0; i < count; ++i) {
        const int32_t advance = pos[i].x_advance + static_cast<int32_t>(face.EmboldenAdvance);
        out.Glyphs.push_back({.X = out.Advance + pos[i].x_offset,
                              .Id = info[i].codepoint,
                              .Y = pos[i].y_offset,
                              .Advance = advance,
                              .Offset = pos[i].x_offset,
                              .Cluster = line.Offsets[info[i].cluster],
                              .Face = faceIndex});
        out.Advance += advance;
    }
}

}  // namespace plat::text

}  // namespace orbel
