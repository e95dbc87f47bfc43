// How long the file manager's PC panel keeps the user-interface thread busy listing a folder of
// 10,000 files: the listing, the rows' texts, the sort and the first paint. Prints the figures;
// asserts nothing. Runs on the offscreen platform unless another is set.

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QTemporaryDir>
#include <cstdio>
#include <fstream>
#include <string>

#include "operations/file_panel_rules.h"
#include "ui/file_manager/pc_panel.h"
#include "ui/shell/window_mode.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    trv::ui::RegisterResources();
    constexpr int kFiles = 10'000;
    QTemporaryDir folder;
    for (int n = 0; n < kFiles; ++n)
        std::ofstream(folder.path().toStdString() + "/DAY_" + std::to_string(n) + ".CSV") << std::string(n % 4096, ';');
    const std::string path = folder.path().toStdString() + "/";

    trv::ui::CListPaneCtrl panel;
    panel.resize(600, 700);
    panel.show();
    QApplication::processEvents();
    for (const std::uint32_t mode : {trv::kSortName, trv::kSortSize | trv::kSortDescending}) {
        // The panel's mode is changed the way the user changes it: by the header.
        while (panel.SortMode() != mode) panel.horizontalHeader()->sectionClicked(mode == trv::kSortName ? 1 : 3);
        QElapsedTimer timer;
        timer.start();
        panel.Open(path);
        panel.repaint();
        QApplication::processEvents();
        std::printf("PC panel, %d files, sort mode %#x: %lld ms on the user-interface thread\n", kFiles,
                    static_cast<unsigned>(mode), static_cast<long long>(timer.elapsed()));
    }
    return 0;
}
