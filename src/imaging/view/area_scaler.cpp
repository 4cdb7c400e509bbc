#include "imaging/view/area_scaler.h"

#include <algorithm>
#include <cmath>
#include <thread>
#include <vector>

namespace texorel::view {
namespace {

// The source cells an output cell covers along one axis, with their weights.
struct Span {
    std::uint32_t first = 0;
    std::vector<float> weights;
};

std::vector<Span> Spans(std::uint32_t sourceSize, std::uint32_t size) {
    std::vector<Span> spans(size);
    const double step = static_cast<double>(sourceSize) / size;
    for (std::uint32_t i = 0; i < size; ++i) {
        const double begin = i * step;
        const double end = std::min<double>(sourceSize, (i + 1) * step);
        const auto first = static_cast<std::uint32_t>(begin);
        const auto last = std::min(sourceSize, static_cast<std::uint32_t>(std::ceil(end - 1e-9)));
        spans[i].first = first;
        for (std::uint32_t s = first; s < last; ++s) {
            const double covered = std::min<double>(end, s + 1) - std::max<double>(begin, s);
            spans[i].weights.push_back(static_cast<float>(std::max(0.0, covered)));
        }
    }
    return spans;
}

std::uint8_t Rounded(double value) {
    return static_cast<std::uint8_t>(std::clamp(std::lround(value), 0L, 255L));
}

}  // namespace

FitSize FitInto(std::uint32_t width, std::uint32_t height, std::uint32_t maxWidth,
                std::uint32_t maxHeight) {
    if (width == 0 || height == 0 || maxWidth == 0 || maxHeight == 0) return {};
    if (width <= maxWidth && height <= maxHeight) return {width, height};
    const double scale =
        std::min(static_cast<double>(maxWidth) / width, static_cast<double>(maxHeight) / height);
    const auto fitted = [scale](std::uint32_t size, std::uint32_t bound) {
        const auto value = static_cast<std::uint32_t>(std::floor(size * scale));
        return std::clamp<std::uint32_t>(value, 1, bound);
    };
    return {fitted(width, maxWidth), fitted(height, maxHeight)};
}

std::unique_ptr<ImageBuffer> AreaScale(const ImageBuffer& source, std::uint32_t width,
                                       std::uint32_t height) {
    if (source.width == 0 || source.height == 0 || width == 0 || height == 0) return nullptr;
    width = std::min(width, source.width);
    height = std::min(height, source.height);
    std::unique_ptr<ImageBuffer> out = ImageBuffer::Create(source.bitsPerPixel, width, height);
    if (!out) return nullptr;
    const bool alpha = source.bitsPerPixel == 32;
    const std::vector<Span> columns = Spans(source.width, width);
    const std::vector<Span> rows = Spans(source.height, height);
    const double area =
        (static_cast<double>(source.width) / width) * (static_cast<double>(source.height) / height);
    // Each band of output rows is independent of the others: large images are shrunk by a few
    // threads at once.
    const auto band = [&](std::uint32_t firstRow, std::uint32_t endRow) {
        // The covered source rows are reduced across and summed with their weights, as
        // opacity-weighted colour and opacity.
        std::vector<double> sums(std::size_t{width} * 4);
        for (std::uint32_t y = firstRow; y < endRow; ++y) {
            std::fill(sums.begin(), sums.end(), 0.0);
            const Span& rowSpan = rows[y];
            for (std::size_t r = 0; r < rowSpan.weights.size(); ++r) {
                const double rowWeight = rowSpan.weights[r];
                const std::uint8_t* line =
                    source.Pixel(0, rowSpan.first + static_cast<std::uint32_t>(r));
                for (std::uint32_t x = 0; x < width; ++x) {
                    const Span& columnSpan = columns[x];
                    float b = 0, g = 0, red = 0, a = 0;
                    const std::uint8_t* p = line + std::size_t{columnSpan.first} * 4;
                    for (const float columnWeight : columnSpan.weights) {
                        const float w =
                            alpha ? columnWeight * (p[kAlpha] * (1.0f / 255)) : columnWeight;
                        b += w * p[kBlue];
                        g += w * p[kGreen];
                        red += w * p[kRed];
                        a += w;
                        p += 4;
                    }
                    double* sum = &sums[std::size_t{x} * 4];
                    sum[kBlue] += rowWeight * b;
                    sum[kGreen] += rowWeight * g;
                    sum[kRed] += rowWeight * red;
                    sum[kAlpha] += rowWeight * a;
                }
            }
            for (std::uint32_t x = 0; x < width; ++x) {
                const double* sum = &sums[std::size_t{x} * 4];
                std::uint8_t* p = out->Pixel(x, y);
                const double opacity = sum[kAlpha];
                for (const std::size_t channel : {kBlue, kGreen, kRed})
                    p[channel] = opacity > 0 ? Rounded(sum[channel] / opacity) : 0;
                p[kAlpha] = alpha ? Rounded(255.0 * opacity / area) : 255;
            }
        }
    };
    constexpr std::uint64_t kPixelsPerThread = std::uint64_t{1} << 18;
    const unsigned threads = static_cast<unsigned>(
        std::clamp<std::uint64_t>(source.PixelCount() / kPixelsPerThread, 1,
                                  std::min(4u, std::max(1u, std::thread::hardware_concurrency()))));
    if (threads <= 1 || height < threads) {
        band(0, height);
        return out;
    }
    std::vector<std::thread> workers;
    for (unsigned i = 0; i < threads; ++i)
        workers.emplace_back(band, height * i / threads, height * (i + 1) / threads);
    for (std::thread& worker : workers)
        worker.join();
    return out;
}

std::unique_ptr<ImageBuffer> ScaleToFit(const ImageBuffer& source, std::uint32_t maxWidth,
                                        std::uint32_t maxHeight) {
    const FitSize size = FitInto(source.width, source.height, maxWidth, maxHeight);
    return AreaScale(source, size.width, size.height);
}

}  // namespace texorel::view
