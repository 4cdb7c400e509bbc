// The viewers against decoding alone: a request of the viewer to its first painted frame for a
// 4096 x 4096 PNG and a 4096 x 4096 32-bit MMP image, against GetObjectInfo plus decoding on one
// thread (goal: within 1.3x); the quick view's latency when the cursor moves one row (to a
// 1024 x 1024 PNG); and the longest the GUI thread goes without serving its events while a
// 4096 x 4096 image decodes (goal: 16 ms), measured by a timer that fires every millisecond.
// Usage: viewer_bench [--dir DIR] [--runs N] [--keep]   (offscreen unless QT_QPA_PLATFORM says)
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QImage>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench_support.h"
#include "imaging/decode.h"
#include "imaging/image_info.h"
#include "panels/preview_requester.h"
#include "panels/viewer_canvas.h"
#include "raw_container.h"
#include "translate/translation.h"

namespace fs = std::filesystem;
using namespace texorel;
using Clock = std::chrono::steady_clock;

namespace {

// Counts the paints of a widget.
class PaintProbe : public QObject {
  public:
    int paints = 0;

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

double DecodeAlone(const std::string& path) {
    const auto start = Clock::now();
    ImageInfo info;
    GetObjectInfo(path, info);
    std::unique_ptr<ImageBuffer> image;
    if (translate::DecodeObject(path, 0, image, nullptr, 0) != 0) {
        std::fprintf(stderr, "viewer_bench: %s does not decode\n", path.c_str());
        std::exit(1);
    }
    return bench::Seconds(Clock::now() - start);
}

struct ViewRun {
    double seconds = 0;
    double longestGapMs = 0;
};

// From the request to the first paint with the decoded picture, with the event-loop lag probe.
ViewRun ViewToFirstFrame(const std::string& path, panels::ViewerCanvas& canvas) {
    PaintProbe probe;
    canvas.installEventFilter(&probe);
    bool arrived = false;
    panels::PreviewRequester requester(0, [&](const panels::PreviewResult& result) {
        canvas.ShowObject(result.object, result.full, result.fitted);
        canvas.repaint();  // the first frame, painted now
        arrived = true;
    });
    QElapsedTimer lag;
    double longest = 0;
    QTimer tick;
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        longest = std::max(longest, static_cast<double>(lag.nsecsElapsed()) / 1e6);
        lag.restart();
    });
    tick.start();
    lag.start();
    const auto start = Clock::now();
    requester.Request(path, canvas.size());
    while (!arrived)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    const double seconds = bench::Seconds(Clock::now() - start);
    tick.stop();
    canvas.removeEventFilter(&probe);
    if (probe.paints == 0) std::fprintf(stderr, "viewer_bench: no paint\n");
    return {seconds, longest};
}

}  // namespace

int main(int argc, char** argv) {
    std::string dir = TEXOREL_BENCH_DATA_DIR;
    int runs = 3;
    bool keep = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--dir" && i + 1 < argc)
            dir = argv[++i];
        else if (arg == "--runs" && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--keep")
            keep = true;
        else {
            std::fprintf(stderr, "usage: viewer_bench [--dir DIR] [--runs N] [--keep]\n");
            return 2;
        }
    }
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    InstallImageFileDecoder();
    const fs::path folder = fs::path(dir) / "viewer_bench";
    fs::create_directories(folder);
    const std::string png = (folder / "big.png").string();
    const std::string small = (folder / "next.png").string();
    const std::string mmp = (folder / "big.mmp").string();
    {
        QImage image(4096, 4096, QImage::Format_ARGB32);
        for (int y = 0; y < image.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                row[x] = qRgba(x & 255, y & 255, (x ^ y) & 255, (x + y) & 255);
        }
        image.save(QString::fromStdString(png), "PNG", 50);
        image.scaled(1024, 1024).save(QString::fromStdString(small), "PNG", 50);
    }
    if (!bench::WriteRawContainer(mmp, {bench::RawEntry{"big", 5, 4096}})) {
        std::fprintf(stderr, "viewer_bench: cannot write %s\n", mmp.c_str());
        return 1;
    }

    panels::ViewerCanvas canvas;
    canvas.resize(900, 650);
    canvas.show();
    QApplication::processEvents();
    bool slow = false;
    for (const auto& [label, path] : {std::pair{"4096 x 4096 PNG", png},
                                      std::pair{"4096 x 4096 32-bit MMP image", mmp + "::big"},
                                      std::pair{"quick view, one row (1024 x 1024 PNG)", small}}) {
        double alone = 1e9, view = 1e9, gap = 0;
        for (int run = 0; run < runs; ++run) {
            alone = std::min(alone, DecodeAlone(path));
            const ViewRun result = ViewToFirstFrame(path, canvas);
            view = std::min(view, result.seconds);
            gap = std::max(gap, result.longestGapMs);
        }
        const double ratio = view / alone;
        std::printf(
            "%-40s decoding alone %.3f s, to the first frame %.3f s (%.2fx, goal 1.3x); "
            "longest GUI gap %.1f ms (goal 16 ms)\n",
            label, alone, view, ratio, gap);
        slow = slow || ratio > 1.3 || gap > 16;
    }
    if (!keep) fs::remove_all(folder);
    std::printf("%s\n", slow ? "a goal was missed" : "all goals met");
    return 0;
}
