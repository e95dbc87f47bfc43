// The window's figures against trv340-sim --pace (offscreen):
//   bench_window readall       Read all at 115200 bit/s against the line's ceiling for the
//                              exchanges it made (every frame at 10 bits per byte plus the
//                              device's response delay per exchange);
//   bench_window stall         the worst delay of the user-interface thread's event loop while
//                              Read all, the one-second polling and a background synchronization
//                              of the card run together.
// Figures are printed as key=value; nothing is asserted (bench/run.sh compares with the goals).

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/application.h"
#include "settings/configuration.h"
#include "tests/fixture/sim_process.h"
#include "tests/ui/ui_test_support.h"
#include "ui/shell/device_commands.h"
#include "ui/shell/main_window.h"
#include "ui/shell/sync_group.h"

namespace {

using trv::test::CWindowTestHome;
using trv::test::SimProcess;
using trv::ui::CTRV340ConfiguratorDlg;

constexpr unsigned kBitsPerByte = 10;
constexpr std::uint32_t kBaudRate = 115200;
constexpr int kSpeedCode115200 = 9;

struct SExchanges {
    std::size_t count = 0;  // requests the device answered
    double lineMs = 0;      // the frames' time on the line
    long firstMs = -1, lastMs = -1;
};

// The frames of the device's log between two of its times: each "rx"/"tx" line holds a frame in
// hex; an exchange is a request followed by its answer.
SExchanges ExchangesOf(const std::vector<std::string>& lines, std::size_t from) {
    SExchanges e;
    for (std::size_t i = from; i < lines.size(); ++i) {
        std::istringstream in(lines[i]);
        long ms = 0;
        std::string event, byte;
        if (!(in >> ms >> event) || (event != "rx" && event != "tx")) continue;
        std::size_t bytes = 0;
        while (in >> byte) ++bytes;
        e.lineMs += static_cast<double>(bytes * kBitsPerByte) * 1000.0 / kBaudRate;
        if (event == "tx") ++e.count;
        if (e.firstMs < 0) e.firstMs = ms;
        e.lastMs = ms;
    }
    return e;
}

std::string Settings(const std::string& terminal, const std::string& more) {
    return "<config><com_port>" + terminal + "</com_port><port_speed>" + std::to_string(kSpeedCode115200) +
           "</port_speed>" + more + "</config>";
}

bool WaitConnected(CTRV340ConfiguratorDlg& window) {
    return trv::test::WaitUntil([&] { return window.IndicatorActive() && !window.DeviceText().isEmpty(); }, 20000);
}

int ReadAllBench() {
    SimProcess sim({.args = {"--pace", "--speed", "115200"}});
    if (!sim.Running()) return std::fprintf(stderr, "%s\n", sim.Error().c_str()), 1;
    CWindowTestHome home(Settings(sim.TerminalPath(), ""));
    trv::StartProcessObjects();
    CTRV340ConfiguratorDlg window;
    window.show();
    if (!WaitConnected(window)) return std::fprintf(stderr, "the device did not answer\n"), 1;
    const unsigned delayMs = trv::GetConfiguration()->call_delay;
    const std::size_t from = sim.LogLines().size();
    QElapsedTimer clock;
    clock.start();
    window.Commands().ReadAll();
    const double wallMs = static_cast<double>(clock.elapsed());
    const SExchanges e = ExchangesOf(sim.LogLines(), from);
    const double ceilingMs = e.lineMs + static_cast<double>(e.count * delayMs);
    const double deviceMs = static_cast<double>(e.lastMs - e.firstMs);
    std::printf("readall exchanges=%zu ceiling_ms=%.1f line_ms=%.1f wall_ms=%.1f share=%.1f\n", e.count, ceilingMs,
                deviceMs, wallMs, 100.0 * ceilingMs / deviceMs);
    return 0;
}

// A card of a few files for the background synchronization to copy meanwhile.
void FillCard(const std::string& folder) {
    std::mt19937 random(7);
    for (int n = 0; n < 4; ++n) {
        std::ofstream out(folder + "/F" + std::to_string(n) + ".CSV", std::ios::binary);
        for (int i = 0; i < 64 * 1024; ++i) out.put(static_cast<char>('0' + random() % 10));
    }
}

int StallBench() {
    QTemporaryDir card, local;
    FillCard(card.path().toStdString());
    SimProcess sim({.card = card.path().toStdString(), .args = {"--pace", "--speed", "115200"}});
    if (!sim.Running()) return std::fprintf(stderr, "%s\n", sim.Error().c_str()), 1;
    CWindowTestHome home(Settings(sim.TerminalPath(), "<synchronization><on_start>1</on_start><background>1</background>"
                                                      "<folder>" + local.path().toStdString() + "</folder></synchronization>"));
    trv::StartProcessObjects();
    CTRV340ConfiguratorDlg window;
    window.show();
    if (!WaitConnected(window)) return std::fprintf(stderr, "the device did not answer\n"), 1;

    // A 5 ms timer: how late each of its ticks comes is how long the loop was kept from events.
    constexpr int kTickMs = 5;
    constexpr int kAfterReadAllMs = 3000;
    std::vector<double> late;
    QElapsedTimer since;
    QTimer probe;
    probe.setInterval(kTickMs);
    probe.setTimerType(Qt::PreciseTimer);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        late.push_back(std::max(0.0, static_cast<double>(since.nsecsElapsed()) / 1e6 - kTickMs));
        since.restart();
    });
    const bool syncing = trv::test::WaitUntil([&] { return window.SyncGroup()->Running(); }, 5000);
    since.start();
    probe.start();
    window.Commands().ReadAll();
    // The polling and the synchronization go on after Read all: a few more seconds of them.
    trv::test::WaitUntil([] { return false; }, kAfterReadAllMs);
    probe.stop();
    std::sort(late.begin(), late.end());
    const double worst = late.empty() ? 0 : late.back();
    const double p99 = late.empty() ? 0 : late[late.size() * 99 / 100];
    std::printf("stall ticks=%zu worst_ms=%.1f p99_ms=%.1f sync_running=%d\n", late.size(), worst, p99, syncing ? 1 : 0);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    trv::test::PrepareWindowTests();
    const std::string what = argc == 2 ? argv[1] : "";
    if (what == "readall") return ReadAllBench();
    if (what == "stall") return StallBench();
    std::fprintf(stderr, "usage: bench_window readall|stall\n");
    return 2;
}
