#pragma once
// Files the text engine keeps between runs (internal to platform_graphics): where they live,
// and reading and writing them. They live in $XDG_CACHE_HOME/orbel (else ~/.cache/orbel). What
// is read back is treated as hostile by its parser; here only the user's own regular file, which
// nobody else may write and no larger than its bound, is read at all.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orbel {

namespace plat::text {

// The path of the cache file name; empty when there is no usable cache folder (no absolute
// XDG_CACHE_HOME or HOME).
std::string CacheFilePath(std::string_view name);
// The file's bytes when it is the user's own regular file, not empty and at most maxBytes long.
std::optional<std::string> ReadCacheFile(const std::string& path, size_t maxBytes);
// Writes the whole file atomically (a private temporary file, then rename), making its folders;
// false when it could not.
bool WriteCacheFile(const std::string& path, std::string_view bytes);

// FNV-1a of bytes: the checksum cache files end with.
uint64_t Fnv1a(std::string_view bytes);

}  // namespace plat::text

}  // namespace orbel
