#include "platform/graphics/Resample.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace orbel {

namespace plat {

namespace {

// weights[i * n + k]: how much of source pixel k target pixel i takes, along one axis. Target
// pixel i covers [(i - offset) / scale, (i + 1 - offset) / scale) of the source, offset centring
// the picture; the weight is the length it shares with [k, k + 1), times scale, so that a target
// pixel lying wholly inside the picture has weights summing to 1.
std::vector<double> AxisWeights(int32_t n, int32_t target, double scale) {
    std::vector<double> weights(size_t(target) * size_t(n), 0.0);
    const double offset = (target - n * scale) / 2.0;
    for (int32_t i = 0; i < target; ++i) {
        const double from = (i - offset) / scale, to = (i + 1 - offset) / scale;
        for (int32_t k = std::max(0, int32_t(std::floor(from))); k < n && k < to; ++k) {
            const double shared = std::min<double>(to, k + 1) - std::max<double>(from, k);
            if (shared > 0) weights[size_t(i) * size_t(n) + size_t(k)] = shared * scale;
        }
    }
    return weights;
}

uint8_t Channel(double v) { return static_cast<uint8_t>(std::clamp(std::floor(v + 0.5), 0.0, 255.0)); }

}  // namespace

Surface ScaleImage(const Surface& source, double scale) {
    const int32_t w = source.Width(), h = source.Height();
    const int32_t tw = ScaledSize(w, scale), th = ScaledSize(h, scale);
    CheckSurfaceSize("scaled image", tw, th);
    Surface out(tw, th);
    if (tw <= 0 || th <= 0 || w <= 0 || h <= 0) return out;

    // Whole scales: blocks, no arithmetic on the colours at all.
    const double whole = std::round(scale);
    if (whole >= 1 && scale == whole) {
        const auto k = static_cast<int32_t>(whole);
        for (int32_t y = 0; y < th; ++y)
            for (int32_t x = 0; x < tw; ++x) out.Set(x, y, source.At(x / k, y / k));
        return out;
    }

    const std::vector<double> wx = AxisWeights(w, tw, scale), wy = AxisWeights(h, th, scale);
    std::vector<double> rows(size_t(th) * size_t(w) * 4, 0.0);  // vertical pass: th x w, 4 channels
    for (int32_t i = 0; i < th; ++i)
        for (int32_t k = 0; k < h; ++k) {
            const double weight = wy[size_t(i) * size_t(h) + size_t(k)];
            if (weight == 0) continue;
            for (int32_t x = 0; x < w; ++x) {
                const Pixel p = source.At(x, k);
                double* acc = &rows[(size_t(i) * size_t(w) + size_t(x)) * 4];
                acc[0] += weight * PixelA(p);
                acc[1] += weight * PixelR(p);
                acc[2] += weight * PixelG(p);
                acc[3] += weight * PixelB(p);
            }
        }
    for (int32_t i = 0; i < th; ++i)
        for (int32_t j = 0; j < tw; ++j) {
            double a = 0, r = 0, g = 0, b = 0;
            for (int32_t x = 0; x < w; ++x) {
                const double weight = wx[size_t(j) * size_t(w) + size_t(x)];
                if (weight == 0) continue;
                const double* acc = &rows[(size_t(i) * size_t(w) + size_t(x)) * 4];
                a += weight * acc[0];
                r += weight * acc[1];
                g += weight * acc[2];
                b += weight * acc[3];
            }
            out.Set(j, i, MakePixel(Channel(r), Channel(g), Channel(b), Channel(a)));
        }
    return out;
}

}  // namespace plat

}  // namespace orbel
