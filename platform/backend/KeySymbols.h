#pragma once
// Keysyms (the X11 and xkbcommon key symbols, one numbering) in the layer's terms: the virtual
// key a symbol stands for and the character it types. Shared by the backends whose keyboards
// speak keysyms; pure, no window system header.
#include <cstdint>

namespace orbel {

namespace plat {

// The virtual key of a keysym, 0 for keys the layer has no code for.
uint16_t VirtualKeyOfKeysym(uint32_t sym);
// The printable character a keysym types, 0 for none (Tab, Return and the other control
// characters included).
uint32_t CodePointOfKeysym(uint32_t sym);
// The shift bit a modifier key sets while it is down (VK_SHIFT: ssShift ...), 0 for other keys.
uint32_t ModifierBitOfKey(uint16_t key);
// Encodes a code point as UTF-8 into out (room for 4 bytes and the end); nothing for one that is
// not a character.
void AppendUtf8(uint32_t cp, char* out);

}  // namespace plat

}  // namespace orbel
