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

// One source row added into the line of sums with the row's weight, as opacity-weighted colour
// and opacity (the first row of an output row sets the sums). Most of a shrink's time is spent
// here, one pass over the row in memory order.
void AddRow(const std::uint8_t* p, float* sum, std::uint32_t count, float weight, bool alpha,
            bool first) {
    const float scale = alpha ? weight * (1.0f / 255) : weight;
    for (std::uint32_t x = 0; x < count; ++x, p += 4, sum += 4) {
        // Read before the sums are written: the bytes could alias them.
        const float w = alpha ? scale * p[kAlpha] : scale;
        const float b = p[kBlue], g = p[kGreen], red = p[kRed];
        const float keep = first ? 0.0f : 1.0f;
        sum[kBlue] = keep * sum[kBlue] + w * b;
        sum[kGreen] = keep * sum[kGreen] + w * g;
        sum[kRed] = keep * sum[kRed] + w * red;
        sum[kAlpha] = keep * sum[kAlpha] + w;
    }
}

// Rounded half up into 0..255; inline, as it runs four times for every pixel of the result.
std::uint8_t Rounded(double value) {
    return static_cast<std::uint8_t>(std::clamp(value + 0.5, 0.0, 255.0));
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
    // The opacity summed over an output pixel's area, as 0..255.
    const double alphaScale = 255.0 / ((static_cast<double>(source.width) / width) *
                                       (static_cast<double>(source.height) / height));
    // Each band of output rows is independent of the others: large images are shrunk by a few
    // threads at once.
    const auto band = [&](std::uint32_t firstRow, std::uint32_t endRow) {
        // The covered source rows are first summed down, with their weights, into one line of
        // opacity-weighted colour and opacity per source column; that line is then reduced
        // across. Every source pixel is touched once per output row it falls in, in memory order.
        std::vector<float> line(std::size_t{source.width} * 4);
        for (std::uint32_t y = firstRow; y < endRow; ++y) {
            const Span& rowSpan = rows[y];
            for (std::size_t r = 0; r < rowSpan.weights.size(); ++r) {
                AddRow(source.Pixel(0, rowSpan.first + static_cast<std::uint32_t>(r)), line.data(),
                       source.width, rowSpan.weights[r], alpha, r == 0);
            }
            std::uint8_t* target = out->Pixel(0, y);
            for (std::uint32_t x = 0; x < width; ++x, target += 4) {
                const Span& columnSpan = columns[x];
                double b = 0, g = 0, red = 0, opacity = 0;
                const float* sum = &line[std::size_t{columnSpan.first} * 4];
                for (const float columnWeight : columnSpan.weights) {
                    b += columnWeight * sum[kBlue];
                    g += columnWeight * sum[kGreen];
                    red += columnWeight * sum[kRed];
                    opacity += columnWeight * sum[kAlpha];
                    sum += 4;
                }
                const double perOpacity = opacity > 0 ? 1.0 / opacity : 0.0;
                target[kBlue] = Rounded(b * perOpacity);
                target[kGreen] = Rounded(g * perOpacity);
                target[kRed] = Rounded(red * perOpacity);
                target[kAlpha] = alpha ? Rounded(opacity * alphaScale) : 255;
            }
        }
    };
    // A thread for every 128 K source pixels, up to eight: each thread's share costs far more
    // than starting it.
    constexpr std::uint64_t kPixelsPerThread = std::uint64_t{1} << 17;
    const unsigned threads = static_cast<unsigned>(
        std::clamp<std::uint64_t>(source.PixelCount() / kPixelsPerThread, 1,
                                  std::min(8u, std::max(1u, std::thread::hardware_concurrency()))));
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
