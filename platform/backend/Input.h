#pragma once
// The input vocabulary: virtual-key codes, shift-state bits, mouse buttons and pointer shapes.
// The backends deliver input in these terms and the controls read it in the same terms, so it
// lies at the backend interface's level but apart from it: a control header that needs a key code
// does not see the backend interface. Depends on nothing.
#include <cstdint>

#include "platform/core/Export.h"

ORBEL_API_BEGIN
namespace orbel {

namespace plat {

// Virtual-key codes the backends deliver.
enum VirtualKey : uint16_t {
    VK_BACK = 8, VK_TAB = 9, VK_RETURN = 13, VK_SHIFT = 16, VK_CONTROL = 17, VK_MENU = 18,
    VK_ESCAPE = 27, VK_SPACE = 32, VK_PRIOR = 33, VK_NEXT = 34, VK_END = 35, VK_HOME = 36,
    VK_LEFT = 37, VK_UP = 38, VK_RIGHT = 39, VK_DOWN = 40, VK_INSERT = 45, VK_DELETE = 46,
    // '0'..'9' are 48..57 and 'A'..'Z' are 65..90; F1..F12 are 112..123.
    VK_NUMPAD0 = 96, VK_ADD = 107, VK_SUBTRACT = 109, VK_F1 = 112,
    VK_OEM_PLUS = 187, VK_OEM_MINUS = 189,  // the "=+" and "-_" keys of the main block
};

// Modifier and button bits of an event (the platform's shift state).
enum ShiftBit : uint32_t {
    ssShift = 1, ssAlt = 2, ssCtrl = 4, ssLeft = 8, ssRight = 16, ssMiddle = 32, ssDouble = 64,
};

enum class MouseButton : uint8_t { Left, Right, Middle };

// The pointer shapes a backend shows over a window.
enum class PointerShape : uint8_t {
    Arrow, Hidden, Cross, IBeam, SizeNESW, SizeNS, SizeNWSE, SizeWE, SizeAll, UpArrow, Wait, AppStart, Help,
    Hand, No, Drag,
};

}  // namespace plat

}  // namespace orbel
ORBEL_API_END
