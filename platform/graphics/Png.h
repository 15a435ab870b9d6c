#pragma once
// Writes a surface to a PNG file (8-bit RGB, or RGBA with withAlpha), so that any picture the
// code makes can be looked at. Returns false (and writes nothing usable) when the file fails;
// `error`, when given, then says why. Only regular files are written and read: a FIFO, a device
// or a folder at path is refused without waiting on it.
#include <string>

#include "platform/graphics/Surface.h"

namespace orbel {

namespace plat {

bool WritePng(const Surface& surface, const std::string& path, bool withAlpha = false, std::string* error = nullptr);
// Reads a PNG written by WritePng (tests compare against reference pictures). Empty on failure.
bool ReadPng(const std::string& path, Surface& out);

}  // namespace plat

}  // namespace orbel
