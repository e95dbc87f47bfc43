// The file manager's copy from the card against `trv340 -a get`, and how late the user-interface
// thread's event loop gets while the card panel lists a large folder and while the copy runs.
//
//   bench_window_copy KIB ENTRIES   a card folder of KIB KiB in four files copied by the window
//                                   and by the program, and a folder of ENTRIES small files listed
//
// The device is trv340-sim paced at 115200 bit/s; the window runs on the offscreen platform,
// driven as the window tests drive it. Prints one key=value line per figure; asserts nothing.

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_card.h"
#include "bench/line_ceiling.h"
#include "bench/program_timing.h"
#include "bench/sim_log_timing.h"
#include "bench/sync_bench.h"
#include "protocol/records/device_records.h"
#include "tests/ui/ui_test_support.h"
#include "ui/file_manager/card_panel.h"
#include "ui/file_manager/file_manager_page.h"
#include "ui/file_manager/pc_panel.h"

namespace {
namespace fs = std::filesystem;
using trv::test::SimProcess;

constexpr std::uint32_t kSpeed = 115200;

// Records how late a 5 ms precise timer fires on the user-interface thread: the time since its
// last tick beyond the interval is time the event loop could not answer the user.
class CLoopDelays {
public:
    static constexpr int kIntervalMs = 5;

    CLoopDelays() {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(kIntervalMs);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            delaysMs_.push_back(std::max(0.0, static_cast<double>(sinceTick_.nsecsElapsed()) / 1e6 - kIntervalMs));
            sinceTick_.restart();
        });
    }
    void Start() {
        delaysMs_.clear();
        sinceTick_.start();
        timer_.start();
    }
    // Stops; the figures of the delays since the start as "worst_ms=.. p99_ms=.. ticks=..".
    std::string Stop() {
        timer_.stop();
        std::vector<double> d = delaysMs_;
        if (d.empty()) return "worst_ms=nan p99_ms=nan ticks=0";
        std::sort(d.begin(), d.end());
        const std::size_t p99 = static_cast<std::size_t>(std::ceil(0.99 * static_cast<double>(d.size()))) - 1;
        char text[96];
        std::snprintf(text, sizeof text, "worst_ms=%.1f p99_ms=%.1f ticks=%zu", d.back(), d[p99], d.size());
        return text;
    }

private:
    QTimer timer_;
    QElapsedTimer sinceTick_;
    std::vector<double> delaysMs_;
};

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The simulator's log lines from the given one on.
std::vector<std::string> LogFrom(const SimProcess& sim, std::size_t first) {
    std::vector<std::string> lines = sim.LogLines();
    lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(std::min(first, lines.size())));
    return lines;
}

// One copy's line: its time, whether the copy is whole, and its share of the line's ceiling.
void PrintCopy(const char* way, std::uint64_t bytes, double seconds, int status, bool identical, double ceilingBps,
               const std::vector<std::string>& log) {
    const trv::bench::SChunkTiming chunks = trv::bench::ChunkTimingOf(log);
    const double measured = static_cast<double>(bytes) / seconds;
    std::printf("copy way=%s bytes=%llu seconds=%.2f status=%d identical=%s ceiling_Bps=%.1f measured_Bps=%.1f "
                "percent=%.1f chunks=%zu device_chunk_ms=%.3f tool_chunk_ms=%.3f\n",
                way, static_cast<unsigned long long>(bytes), seconds, status, identical ? "yes" : "no", ceilingBps,
                measured, 100.0 * measured / ceilingBps, chunks.chunks, chunks.deviceMs, chunks.toolMs);
    std::fflush(stdout);
}

// Selects the row of the name in the panel, which gets the focus of the active window, as the user
// clicks it.
void SelectRow(trv::ui::CFilePanelCtrl& panel, const char* name) {
    panel.window()->activateWindow();
    (void)QTest::qWaitForWindowActive(panel.window());
    panel.setFocus();
    panel.clearSelection();
    panel.selectionModel()->select(panel.Model().index(panel.Model().RowOfName(name), 1),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

int Run(std::uint64_t kib, unsigned entries) {
    trv::test::PrepareWindowTests();
    trv::test::CWindowOnSim setup({"--speed", std::to_string(kSpeed), "--pace"},
                                  "<port_speed>" + std::to_string(trv::SpeedCodeOfBaudRate(kSpeed)) + "</port_speed>");
    if (!setup.Running()) {
        std::fprintf(stderr, "the simulator did not start: %s\n", setup.Error().c_str());
        return 1;
    }
    const fs::path card = setup.Sim().CardDir();
    const std::uint64_t quarter = kib * 1024 / 4;
    const std::uint64_t bytes = trv::bench::WriteCard(card, {{"COPY/2026-01.csv", quarter},
                                                             {"COPY/2026-02.csv", quarter},
                                                             {"COPY/2026-03.csv", quarter},
                                                             {"COPY/2026-04.csv", kib * 1024 - 3 * quarter}});
    std::vector<trv::bench::SCardFile> listed;
    for (unsigned n = 0; n < entries; ++n) listed.push_back({"LIST/D" + std::to_string(n) + ".CSV", 100});
    trv::bench::WriteCard(card, listed);

    auto& window = setup.Window();
    trv::ui::CFileManagerCtrl& page = *window.FileManager();
    trv::ui::CDeviceFilesListCtrl& cardPanel = *page.CardPanel();
    window.show();
    window.Pages()->setCurrentIndex(trv::ui::CTRV340ConfiguratorDlg::kFileManagerPage);
    if (!trv::test::WaitUntil([&] { return cardPanel.isEnabled(); }, 20000)) {
        std::fprintf(stderr, "the card panel did not come up\n");
        return 1;
    }
    QTemporaryDir local;
    page.PcPanel()->Open(local.path().toStdString() + "/");
    page.Refresh();

    CLoopDelays delays;
    delays.Start();
    auto start = std::chrono::steady_clock::now();
    cardPanel.Open("\\LIST\\");
    const double listingSeconds = SecondsSince(start);
    std::printf("ui_delay phase=listing entries=%d seconds=%.2f %s\n", cardPanel.Model().rowCount(), listingSeconds,
                delays.Stop().c_str());
    cardPanel.Open("\\");

    SelectRow(cardPanel, "COPY");
    const std::size_t logBefore = setup.Sim().LogLines().size();
    delays.Start();
    start = std::chrono::steady_clock::now();
    QTest::keyClick(&cardPanel, Qt::Key_F5);
    const double windowSeconds = SecondsSince(start);
    const std::string copyDelays = delays.Stop();

    // The program copies the same card from a simulator of its own, started as the window's was.
    SimProcess sim({.card = card.string(), .args = {"--speed", std::to_string(kSpeed), "--pace"}});
    const auto delay = trv::bench::ResponseDelayOf(sim, kSpeed);
    if (!delay) {
        std::fprintf(stderr, "the device did not report its response delay\n");
        return 1;
    }
    const double ceiling = trv::bench::CeilingBytesPerSecond(kSpeed, *delay);
    const bool windowWhole = trv::bench::LocalHoldsCard(local.path().toStdString() + "/COPY", card / "COPY");
    PrintCopy("window", bytes, windowSeconds, 0, windowWhole, ceiling, LogFrom(setup.Sim(), logBefore));
    std::printf("ui_delay phase=copy seconds=%.2f %s\n", windowSeconds, copyDelays.c_str());

    QTemporaryDir program;
    const std::size_t programLogBefore = sim.LogLines().size();
    const trv::bench::SProgramTiming run = trv::bench::RunProgramTimed(
        {"-a", "get", "-p", sim.TerminalPath(), "-b", std::to_string(kSpeed), "/COPY", "-o",
         program.path().toStdString() + "/local"},
        program.path().toStdString() + "/config");
    const bool programWhole = trv::bench::LocalHoldsCard(program.path().toStdString() + "/local/COPY", card / "COPY");
    PrintCopy("program", bytes, run.wallSeconds, run.status, programWhole, ceiling, LogFrom(sim, programLogBefore));
    return windowWhole && programWhole && run.status == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: bench_window_copy KIB ENTRIES\n");
        return 2;
    }
    return Run(std::stoull(argv[1]), static_cast<unsigned>(std::stoul(argv[2])));
}
