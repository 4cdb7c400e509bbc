// Times the window program on a directory of many image files:
//  - listing plus drawing: a panel moved into the directory (the listing read and the visible
//    rows drawn with their information) against `ls -l` of the same directory; goal within 5x;
//  - the idle fill: the information of all rows loaded at idle time against GetObjectInfo over
//    the same files; goal within 1.5x;
//  - start-up: from the start of the process to the first drawn rows of the directory, against
//    the start-up of an empty Qt window to its first paint, both measured in this run; goal
//    under 2x.
//
//   window_bench [--dir DIR] [--files N] [--runs N] [--keep]
//
// The files (PNG, JPEG and BMP of 256 x 256, written here with Qt's image writers) go to
// DIR/window/c/imgs, which is drive C of the program (DIR by default the build's bench-data
// folder); they are removed at the end unless --keep is given. Every timing is the best of --runs
// runs (default 3), the information cache emptied before each. The program runs offscreen unless
// QT_QPA_PLATFORM says otherwise. The exit status is 0 when every measurement ran and the panel
// listed every file (whether or not the goals were met), 1 when not, 2 on a usage or setup error.
#include <time.h>

#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QImageWriter>
#include <QWidget>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/form1.h"
#include "app/program_forms.h"
#include "bench_support.h"
#include "imaging/binding.h"
#include "imaging/decode.h"
#include "imaging/image_info.h"
#include "panels/files_panel.h"
#include "panels/paint_box.h"
#include "platform/drive_map.h"

namespace {

namespace fs = std::filesystem;
using texorel::bench::BestOf;
using texorel::bench::Capture;

constexpr int kSide = 256;
// The directory the program starts on: a screenful of images.
constexpr int kFewFiles = 60;
constexpr double kListingGoal = 5.0;
constexpr double kFillGoal = 1.5;
constexpr double kStartGoal = 2.0;
const char* const kFormats[] = {"png", "jpg", "bmp"};

std::int64_t MonotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// File i: a 256 x 256 picture in the format i % 3. The files of one format share their pixels;
// only the information is read from them here.
bool WriteImages(const fs::path& dir, int files) {
    QImage image(kSide, kSide, QImage::Format_RGB32);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            image.setPixel(x, y, qRgb(x, y, (x ^ y) & 255));
    std::error_code error;
    fs::create_directories(dir, error);
    for (int f = 0; f < 3; ++f) {
        const fs::path first = dir / ("img00000." + std::string(kFormats[f]));
        if (!QImageWriter(QString::fromStdString(first.string()), kFormats[f]).write(image))
            return false;
        for (int i = f + 3; i < files; i += 3) {
            char name[32];
            std::snprintf(name, sizeof name, "img%05d.%s", i, kFormats[f]);
            if (!fs::copy_file(first, dir / name, fs::copy_options::overwrite_existing, error))
                return false;
        }
    }
    return true;
}

// Reports the time from `startNs` to the first paint of `watched` on standard output and ends
// the process at once (nothing after the first paint is measured).
class FirstPaint : public QObject {
  public:
    FirstPaint(QObject* watched, std::int64_t startNs, bool needRows)
        : startNs_(startNs), needRows_(needRows) {
        watched->installEventFilter(this);
    }
    texorel::panels::FilesPanel* panel = nullptr;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && (!needRows_ || (panel && panel->rowCount() > 1))) {
            std::printf("%lld\n", static_cast<long long>(MonotonicNs() - startNs_));
            std::fflush(stdout);
            std::_Exit(0);
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    std::int64_t startNs_;
    bool needRows_;
};

// The child processes of the start-up measurement.
int RunEmptyWindow(int argc, char** argv, std::int64_t startNs) {
    QApplication application(argc, argv);
    QWidget window;
    window.resize(texorel::app::TForm1::kDesignWidth, texorel::app::TForm1::kDesignHeight);
    FirstPaint watch(&window, startNs, false);
    window.show();
    application.exec();
    return 1;  // the first paint ends the process: reaching this is a failure
}

int RunProgram(int argc, char** argv, std::int64_t startNs) {
    using namespace texorel::app;
    texorel::InstallImageFileDecoder();
    TexorelApplication application(argc, argv);
    if (!texorel::ImageReadersPresent()) return 1;
    ProgramForms forms;
    FirstPaint watch(forms.Form1->FP1()->controls().paintBox, startNs, true);
    watch.panel = forms.Form1->FP1();
    forms.Form1->show();
    application.exec();
    return 1;
}

// One start-up of a child: the nanoseconds it reported, or -1.
double StartUpSeconds(const std::string& self, const char* mode) {
    const std::int64_t start = MonotonicNs();
    const auto output = Capture({self, mode, std::to_string(start)});
    if (!output) return -1;
    return static_cast<double>(std::atoll(output->c_str())) / 1e9;
}

int Usage() {
    std::fprintf(stderr, "usage: window_bench [--dir DIR] [--files N] [--runs N] [--keep]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 3 && std::string(argv[1]) == "--child-empty")
        return RunEmptyWindow(argc, argv, std::atoll(argv[2]));
    if (argc == 3 && std::string(argv[1]) == "--child-program")
        return RunProgram(argc, argv, std::atoll(argv[2]));

    std::string dir = TEXOREL_BENCH_DATA_DIR;
    int files = 10000, runs = 3;
    bool keep = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--dir" && i + 1 < argc)
            dir = argv[++i];
        else if (arg == "--files" && i + 1 < argc)
            files = std::atoi(argv[++i]);
        else if (arg == "--runs" && i + 1 < argc)
            runs = std::atoi(argv[++i]);
        else if (arg == "--keep")
            keep = true;
        else
            return Usage();
    }
    if (files < 1 || runs < 1) return Usage();

    const fs::path root = fs::absolute(fs::path(dir) / "window");
    const fs::path images = root / "c" / "imgs";
    const fs::path home = root / "home";
    std::error_code error;
    fs::remove_all(root, error);
    fs::create_directories(home, error);
    const std::string self = fs::canonical("/proc/self/exe").string();
    setenv("TEXOREL_DRIVES", ("C=" + (root / "c").string()).c_str(), 1);
    setenv("TEXOREL_HOME", home.string().c_str(), 1);
    texorel::platform::ReloadDrives();
    texorel::InstallImageFileDecoder();
    texorel::app::TexorelApplication application(argc, argv);
    if (!texorel::ImageReadersPresent()) {
        std::fprintf(stderr, "window_bench: Qt's image readers are missing\n");
        return 2;
    }
    std::printf("writing %d image files of %d x %d to %s\n", files, kSide, kSide,
                images.string().c_str());
    if (!WriteImages(images, files) || !WriteImages(root / "c" / "few", kFewFiles)) {
        std::fprintf(stderr, "window_bench: cannot write the image files\n");
        return 2;
    }
    bool ok = true;

    // ls -l of the directory.
    Capture({"ls", "-l", images.string()});  // warm-up
    const double lsSeconds = BestOf(
        runs,
        [&] {
            return Capture({"ls", "-l", images.string()}).has_value();
        },
        ok);

    // Listing plus drawing, and the idle fill, in the main window.
    double listSeconds = 0, fillSeconds = 0;
    {
        texorel::app::TForm1 form;
        form.show();
        QCoreApplication::processEvents();
        auto& fp1 = *form.FP1();
        auto& fp2 = *form.FP2();
        auto& context = form.context();
        const auto moveIn = [&] {
            fp1.SetPath("C:\\");
            texorel::StringNodeFree(context.imageInfo);
            context.forceRelist = true;
            const auto start = std::chrono::steady_clock::now();
            fp1.SetPath("C:\\imgs\\");
            fp1.controls().paintBox->repaint();
            return texorel::bench::Seconds(std::chrono::steady_clock::now() - start);
        };
        moveIn();  // warm-up
        listSeconds = 1e9;
        for (int r = 0; r < runs; ++r)
            listSeconds = std::min(listSeconds, moveIn());
        if (fp1.rowCount() != files + 1) {
            std::fprintf(stderr, "window_bench: the panel lists %d rows, not %d\n", fp1.rowCount(),
                         files + 1);
            ok = false;
        }
        fillSeconds = 1e9;
        for (int r = 0; r < runs; ++r) {
            moveIn();
            const auto start = std::chrono::steady_clock::now();
            bool more = true;
            while (more) {
                more = fp1.IdleFill();
                more = fp2.IdleFill() || more;
            }
            fillSeconds = std::min(
                fillSeconds, texorel::bench::Seconds(std::chrono::steady_clock::now() - start));
        }
        for (const auto& row : fp1.rows())
            if (row.name != ".." && (!row.infoLoaded || row.size.find('[') == std::string::npos)) {
                std::fprintf(stderr, "window_bench: row %s has no information\n", row.name.c_str());
                ok = false;
                break;
            }
    }

    // GetObjectInfo over the same files.
    std::vector<std::string> paths;
    for (const auto& entry : fs::directory_iterator(images))
        paths.push_back("C:\\imgs\\" + entry.path().filename().string());
    const double infoSeconds = BestOf(
        runs,
        [&] {
            for (const auto& path : paths) {
                texorel::ImageInfo info;
                if (texorel::GetObjectInfo(path, info) != 0) return false;
            }
            return true;
        },
        ok);

    // Start-up to the first drawn rows against an empty window, alternating.
    {
        // The program starts with its left panel on a directory of a few images, its right one
        // on the root (the main window above saved other places at its end).
        std::ofstream ini(home / (fs::path(self).filename().string() + ".INI"));
        ini << "[Window1State]\r\nPathP1=C:\\few\\\r\nPathP2=C:\\\r\n";
    }

    double emptySeconds = 1e9, programSeconds = 1e9;
    for (int r = 0; r < runs + 1; ++r) {
        const double e = StartUpSeconds(self, "--child-empty");
        const double p = StartUpSeconds(self, "--child-program");
        if (e < 0 || p < 0) ok = false;
        if (r == 0) continue;  // warm-up
        emptySeconds = std::min(emptySeconds, e);
        programSeconds = std::min(programSeconds, p);
    }

    const auto verdict = [](double ratio, double goal) {
        return ratio <= goal ? "met" : "NOT met";
    };
    std::printf("ls -l: %.1f ms; listing and drawing: %.1f ms: %.2fx (goal %.0fx: %s)\n",
                lsSeconds * 1e3, listSeconds * 1e3, listSeconds / lsSeconds, kListingGoal,
                verdict(listSeconds / lsSeconds, kListingGoal));
    std::printf("GetObjectInfo of %zu files: %.1f ms; idle fill: %.1f ms: %.2fx (goal %.1fx: %s)\n",
                paths.size(), infoSeconds * 1e3, fillSeconds * 1e3, fillSeconds / infoSeconds,
                kFillGoal, verdict(fillSeconds / infoSeconds, kFillGoal));
    std::printf(
        "empty window: %.1f ms; start-up to the first rows: %.1f ms: %.2fx (goal %.0fx: %s)\n",
        emptySeconds * 1e3, programSeconds * 1e3, programSeconds / emptySeconds, kStartGoal,
        verdict(programSeconds / emptySeconds, kStartGoal));
    if (!keep) fs::remove_all(root, error);
    return ok ? 0 : 1;
}
