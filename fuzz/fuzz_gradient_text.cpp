// Feeds arbitrary bytes to the gradient's stored-text parser. The only exceptions a text may
// raise are the parser's own errors; anything else (or a crash, a read past the text, a leak)
// is a finding.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Orbel/Orbel.h"
#include "platform/core/Exceptions.h"

using namespace orbel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TCoolGradient gradient;
    try {
        gradient.SetStoredString(std::string(reinterpret_cast<const char*>(data), size));
    } catch (const ERangeError&) {
    } catch (const EConvertError&) {
    } catch (const EOutOfMemory&) {
    }
    // Whatever the text did, the gradient must stay drawable.
    plat::Surface surface(16, 16);
    TDeviceContext dc(surface);
    gradient.Draw(&dc, 1, 1, 15, 15);
    return gradient.Count() == gradient.Colors().size() && gradient.Count() == gradient.Positions().size() ? 0 : 1;
}
