#pragma once
// Writes a surface to a PNG file (8-bit RGB, or RGBA with withAlpha), so that any picture the
// code makes can be looked at. Returns false (and writes nothing usable) when the file fails.
#include <string>

#include "platform/graphics/Surface.h"

namespace orbel {

namespace plat {

bool WritePng(const Surface& surface, const std::string& path, bool withAlpha = false);
// Reads a PNG written by WritePng (tests compare against reference pictures). Empty on failure.
bool ReadPng(const std::string& path, Surface& out);

}  // namespace plat

}  // namespace orbel
