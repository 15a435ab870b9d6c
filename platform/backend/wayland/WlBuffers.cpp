/*
 * Allocates pixel memory shared with the compositor, hands out a buffer that may be written, and
 * copies picture rows into it. MarkBusy keeps a buffer out of Acquire's reach until the
 * compositor's release event, run during dispatch, frees it again. Because buffers are reused from
 * frame to frame, Changed records in those not written what they missed, so a later copy can bring
 * them up to date.
 */
#include "platform/backend/wayland/WlBuffers.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace orbel {

namespace plat::wl {

std::unique_ptr<ShmBuffer> ShmBuffer::Create(wl_shm* shm, int32_t width, int32_t height, uint32_t format) {
    if (width <= 0 || height <= 0 || !SurfaceSizeAllowed(width, height)) return nullptr;
    const size_t stride = size_t(width) * sizeof(Pixel);
    const size_t bytes = stride * size_t(height);
    if (bytes > size_t(INT32_MAX)) return nullptr;  // a pool's size is an int32
    const int fd = memfd_create("orbel-buffer", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0) return nullptr;
    if (ftruncate(fd, off_t(bytes)) != 0) {
        close(fd);
        return nullptr;
    }
    void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (memory == MAP_FAILED) {
        close(fd);
        return nullptr;
    }
    // The compositor may not shrink the memory under us.
    fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_SEAL);
    std::unique_ptr<ShmBuffer> buffer(new ShmBuffer);
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, int32_t(bytes));
    buffer->FBuffer = wl_shm_pool_create_buffer(pool, 0, width, height, int32_t(stride), format);
    wl_shm_pool_destroy(pool);
    // The mapping keeps the memory alive and libwayland has duplicated the descriptor for sending,
    // so this one can go.
    close(fd);
    buffer->FPixels = static_cast<Pixel*>(memory);
    buffer->FBytes = bytes;
    buffer->FWidth = width;
    buffer->FHeight = height;
    // Nothing has been drawn yet, so the whole buffer counts as stale and its first use needs a
    // full copy.
    buffer->stale = {0, 0, width, height};
    static const wl_buffer_listener listener = {Release};
    // The listener holds the object's own address, which stays the same when the unique_ptr moves
    // into FBuffers.
    wl_buffer_add_listener(buffer->FBuffer, &listener, buffer.get());
    return buffer;
}

ShmBuffer::~ShmBuffer() {
    if (FBuffer) wl_buffer_destroy(FBuffer);
    if (FPixels) munmap(FPixels, FBytes);
}

void ShmBuffer::Release(void* data, wl_buffer*) { static_cast<ShmBuffer*>(data)->FBusy = false; }

ShmBuffer* BufferSet::Acquire(wl_shm* shm, int32_t width, int32_t height) {
    // Buffers of another size are of no more use; one the compositor holds goes as well (it has
    // a copy or the attach after this one replaces it, and a destroyed buffer is released).
    std::erase_if(FBuffers, [&](const auto& b) { return b->Width() != width || b->Height() != height; });
    for (auto& b : FBuffers)
        if (!b->Busy()) return b.get();
    // Every buffer left here is busy and of the right size; with six held the caller gets null.
    if (FBuffers.size() >= kMaxBuffers) return nullptr;
    auto made = ShmBuffer::Create(shm, width, height, FFormat);
    if (!made) return nullptr;
    FBuffers.push_back(std::move(made));
    return FBuffers.back().get();
}

void BufferSet::Changed(const TRect& area, const ShmBuffer* written) {
    for (auto& b : FBuffers)
        if (b.get() != written) b->stale = b->stale.Union(area);
}

void CopyArea(const Surface& picture, const TRect& area, ShmBuffer& buffer) {
    // With a picture 100 wide, a buffer 80 wide and an area from 60 to 120, columns 60 to 79 are
    // copied.
    const TRect r = area.Intersect(picture.Bounds()).Intersect({0, 0, buffer.Width(), buffer.Height()});
    if (r.IsEmpty()) return;
    for (int32_t y = r.Top; y < r.Bottom; ++y)
        std::memcpy(buffer.Row(y) + r.Left, picture.Row(y) + r.Left, size_t(r.Width()) * sizeof(Pixel));
}

}  // namespace plat::wl

}  // namespace orbel
