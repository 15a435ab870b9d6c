#pragma once
// Shared-memory buffers for a surface: each is a memfd mapping with its wl_buffer, busy from
// the commit that attaches it until the compositor releases it. A BufferSet hands out a free
// buffer of the size asked for and keeps each buffer's stale area (what changed in the picture
// since the buffer was last written), so that only that and the new damage are copied into it.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/backend/wayland/WlConnection.h"
#include "platform/graphics/Surface.h"

namespace orbel {

namespace plat::wl {

class ShmBuffer {
public:
    // None when the memory cannot be had; format is a wl_shm format (XRGB8888, ARGB8888).
    static std::unique_ptr<ShmBuffer> Create(wl_shm* shm, int32_t width, int32_t height, uint32_t format);
    ~ShmBuffer();
    ShmBuffer(const ShmBuffer&) = delete;
    ShmBuffer& operator=(const ShmBuffer&) = delete;

    wl_buffer* Handle() const { return FBuffer; }
    int32_t Width() const { return FWidth; }
    int32_t Height() const { return FHeight; }
    Pixel* Row(int32_t y) { return FPixels + size_t(y) * size_t(FWidth); }
    bool Busy() const { return FBusy; }
    // Attached by a commit: the compositor may read it until it releases it.
    void MarkBusy() { FBusy = true; }
    TRect stale;                      // changed in the picture since this buffer was written

private:
    ShmBuffer() = default;
    static void Release(void* data, wl_buffer* buffer);

    wl_buffer* FBuffer = nullptr;
    Pixel* FPixels = nullptr;
    size_t FBytes = 0;
    int32_t FWidth = 0, FHeight = 0;
    bool FBusy = false;
};

class BufferSet {
public:
    explicit BufferSet(uint32_t format) : FFormat(format) {}
    // A buffer of the size that the compositor does not hold, made when none is free; null when
    // the memory cannot be had or kMaxBuffers are held. Buffers of another size are let go.
    ShmBuffer* Acquire(wl_shm* shm, int32_t width, int32_t height);
    // Area of the picture changed: every buffer but `written` is stale there.
    void Changed(const TRect& area, const ShmBuffer* written);
    void Clear() { FBuffers.clear(); }

    // Two take turns while a compositor holds one; a slow one may hold a few.
    static constexpr size_t kMaxBuffers = 6;

private:
    uint32_t FFormat;
    std::vector<std::unique_ptr<ShmBuffer>> FBuffers;
};

// Copies area of picture into buffer (clipped to both), as they lie at the same place.
void CopyArea(const Surface& picture, const TRect& area, ShmBuffer& buffer);

}  // namespace plat::wl

}  // namespace orbel
