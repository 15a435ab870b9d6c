/*
 * Connects the form with its stored description and decodes the program's icon from a text
 * resource. The constructor starts the reading of the description, and the class information pairs
 * each published name with the pointer member it belongs to. MainIcon works apart from the form
 * and uses only its resource.
 */
#include "app/Unit1.h"

#include <string_view>

#include "platform/core/Exceptions.h"
#include "platform/core/Resources.h"

using namespace orbel;

TForm1* Form1 = nullptr;

TForm1::TForm1(TComponent* Owner) : TForm(Owner) { InitInheritedComponent(); }

// The published references tell the reader which classes the description may name.
const plat::ClassInfo& TForm1::StaticClassInfo() {
    using namespace plat::publish;
    static const plat::ClassInfo info = plat::Creatable<TForm1, TForm>(
        Field("Orbel1", &TForm1::Orbel1),
        Field("Orbel2", &TForm1::Orbel2),
        Field("Orbel3", &TForm1::Orbel3),
        Field("Orbel4", &TForm1::Orbel4),
        Field("Orbel5", &TForm1::Orbel5),
        Field("GroupBox1", &TForm1::GroupBox1),
        Field("Orbel6", &TForm1::Orbel6),
        Field("Orbel7", &TForm1::Orbel7),
        Field("Orbel8", &TForm1::Orbel8));
    return info;
}

// The icon resource is text art: comment lines start with '#', then 32 rows of 32 characters,
// one per pixel.
plat::Surface MainIcon() {
    const plat::ResourceData data = plat::FindResource("MAINICON");
    if (data.empty()) throw EResNotFound(Format(SResNotFound, {"MAINICON"}));
    std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
    plat::Surface icon(32, 32);
    int32_t y = 0;
    while (!text.empty() && y < 32) {
        // A last line without a newline makes find return npos, which min cuts to the text's
        // length: for "abc" end is 3, and the next step removes 3 characters, not 4.
        const size_t end = std::min(text.find('\n'), text.size());
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        // Skipped lines don't advance y, so an empty line is no transparent row; such a row needs
        // at least one character.
        if (line.empty() || line.front() == '#') continue;
        for (int32_t x = 0; x < 32 && x < static_cast<int32_t>(line.size()); ++x) {
            switch (line[static_cast<size_t>(x)]) {
            case 'K': icon.Set(x, y, plat::MakePixel(0, 0, 0, 255)); break;
            case 'B': icon.Set(x, y, plat::MakePixel(0, 0, 255, 255)); break;
            case 'N': icon.Set(x, y, plat::MakePixel(0, 0, 128, 255)); break;
            case 'Y': icon.Set(x, y, plat::MakePixel(255, 255, 0, 255)); break;
            default: break;  // transparent
            }
        }
        ++y;
    }
    return icon;
}
