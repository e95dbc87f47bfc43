// trv340-screenshots FOLDER: pictures of the window in English and Russian, and of each window it
// opens, as PNG files in FOLDER. Runs on the offscreen platform (scripts/screenshots.sh); the
// scale factor of the environment applies (QT_SCALE_FACTOR=2 for the high-density check).

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QProgressBar>
#include <QRadioButton>
#include <QTabWidget>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QPainter>
#include <QToolTip>
#include <QTest>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "app/application.h"
#include "archive/signature_check.h"
#include "settings/configuration.h"
#include "link/modbus_helper.h"
#include "settings/localization.h"
#include "settings/text_format.h"
#include "tests/fixture/sim_process.h"
#include "ui/shell/status_area.h"
#include "ui/configurator/archiving_params_page.h"
#include "ui/configurator/channels_page.h"
#include "ui/configurator/adjust_warning_dialog.h"
#include "ui/configurator/communication_panel.h"
#include "ui/configurator/current_inputs_page.h"
#include "ui/file_manager/card_panel.h"
#include "ui/file_manager/create_folder_dialog.h"
#include "ui/file_manager/file_manager_page.h"
#include "ui/file_manager/pc_panel.h"
#include "ui/shell/about_dialog.h"
#include "ui/shell/main_window.h"
#include "ui/shell/texts.h"
#include "ui/configurator/live_values_page.h"
#include "ui/file_manager/channel_select_dialog.h"
#include "ui/file_manager/range_select_dialog.h"
#include "ui/file_manager/result_dialogs.h"
#include "ui/file_manager/signature_key_dialog.h"
#include "ui/widgets/copy_files_dialog.h"
#include "ui/widgets/copy_files_questions_dialog.h"
#include "ui/widgets/long_run_dialog.h"
#include "ui/widgets/modem_connect_dialog.h"
#include "ui/widgets/process_channels_dialog.h"
#include "ui_test_support.h"

namespace {

using trv::ui::CTRV340ConfiguratorDlg;

bool Save(QWidget& widget, const QDir& folder, const QString& name) {
    QApplication::processEvents();  // the layout follows the last texts before the picture
    const QString path = folder.filePath(name + ".png");
    const bool saved = widget.grab().save(path);
    std::fprintf(saved ? stdout : stderr, "%s %s\n", saved ? "wrote" : "could not write", qPrintable(path));
    return saved;
}

// Runs the progress window modally and takes its picture once ready() holds; then finish() ends it.
bool PictureOfProgress(trv::ui::CLongRunDlgBase& dialog, const QDir& folder, const QString& name,
                       const std::function<bool()>& ready, const std::function<void(QWidget&)>& finish) {
    bool ok = false;
    trv::test::WhenModal([&](QWidget& modal) {
        trv::test::WaitUntil(ready);
        ok = Save(modal, folder, name);
        finish(modal);
    });
    dialog.RunModal(false);
    return ok;
}

// The progress windows over the main window: the busy bar, a card copy under way, a modem dial
// in progress and one that failed.
bool ProgressPictures(QWidget& window, const QString& suffix, const QDir& folder) {
    using trv::test::CHeldOperation;
    auto busy = std::make_unique<CHeldOperation>();
    CHeldOperation& held = *busy;
    held.SetProgress({.done = 0, .total = 10, .current = trv::FormatText(trv::Tr("IDS_CONSOLE_SCANNING_SPEED"), 9600),
                      .currentDone = 0, .currentSize = 0, .outcomes = {}});
    trv::ui::CLongRunDlg busyDialog(std::move(busy), &window);
    bool ok = PictureOfProgress(
        busyDialog, folder, "progress-" + suffix,
        [&] { return busyDialog.BarValue() >= 20 && !busyDialog.ItemText().isEmpty(); },
        [&](QWidget&) { held.release.Set(); });

    auto copy = std::make_unique<CHeldOperation>();
    CHeldOperation& copying = *copy;
    copying.SetProgress({.done = 3'500'000, .total = 9'000'000, .current = "\\ARCHIVE\\2026\\12\\DAY_13.CSV",
                         .currentDone = 180'000, .currentSize = 420'000, .outcomes = {}});
    trv::ui::CCopyFilesDialog copyDialog(std::move(copy), &window);
    ok = PictureOfProgress(
             copyDialog, folder, "copy-progress-" + suffix, [&] { return !copyDialog.RunBar().isHidden(); },
             [&](QWidget&) { copying.release.Set(); }) &&
         ok;

    // Cancelled in the second of quiet before the number is dialled.
    trv::ui::CModemConnectDlg dialing(*trv::GetModBusHelper(), "+74951234567", &window);
    ok = PictureOfProgress(
             dialing, folder, "modem-dialing-" + suffix, [] { return true; },
             [](QWidget& modal) { trv::test::ClickButton(modal, trv::ui::Text("IDS_CANCEL")); }) &&
         ok;
    // An empty number is never dialled: the dial fails at once.
    trv::ui::CModemConnectDlg failed(*trv::GetModBusHelper(), "", &window);
    ok = PictureOfProgress(
             failed, folder, "modem-failed-" + suffix, [&] { return failed.RunEnded(); },
             [](QWidget& modal) { trv::test::ClickButton(modal, trv::ui::Text("IDS_OK")); }) &&
         ok;
    return ok;
}

// A window with the error tip it shows: the tip is a window of its own, drawn onto the picture
// where it stands, the picture grown to hold it.
bool SaveWithTip(QWidget& window, const QDir& folder, const QString& name) {
    QWidget* tip = nullptr;
    // No events before the picture: the tip would hide.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->inherits("QTipLabel") && top->isVisible()) tip = top;
    const QPixmap body = window.grab();
    const QPoint origin = window.mapToGlobal(QPoint(0, 0));
    QRect area(QPoint(0, 0), body.size() / body.devicePixelRatio());
    QRect tipArea;
    if (tip != nullptr) {
        tipArea = QRect(tip->pos() - origin, tip->size());
        area = area.united(tipArea);
    }
    QPixmap picture(area.size() * body.devicePixelRatio());
    picture.setDevicePixelRatio(body.devicePixelRatio());
    picture.fill(window.palette().color(QPalette::Window));
    {
        QPainter painter(&picture);
        painter.drawPixmap(-area.topLeft(), body);
        if (tip != nullptr) painter.drawPixmap(tipArea.topLeft() - area.topLeft(), tip->grab());
    }
    const QString path = folder.filePath(name + ".png");
    const bool saved = tip != nullptr && picture.save(path);
    std::fprintf(saved ? stdout : stderr, "%s %s\n", saved ? "wrote" : "could not write", qPrintable(path));
    return saved;
}

// The windows of the archive tools over the sample archives: the key, the verdicts, the channels,
// the ranges (one refused), both result tables and the removal's question.
bool ArchiveToolPictures(QWidget& window, const QString& suffix, const QDir& folder) {
    const std::string samples = TRV340_SOURCE_DIR "/tests/archive/samples/";
    const auto show = [&](QDialog& dialog, const QString& name) {
        dialog.show();
        const bool saved = Save(dialog, folder, name + "-" + suffix);
        dialog.close();
        return saved;
    };
    trv::ui::CDigitalSignatureCheckInputDlg key(&window);
    key.LoadKeyFile(QString::fromStdString(samples + "signature.key"));
    bool ok = show(key, "check-sign-key");

    std::vector<trv::SCheckDigitalSignEntry> verdicts;
    const auto signatureKey = trv::ReadSignatureKeyFile(samples + "signature.key");
    for (const char* name : {"2026-11-02.csv", "2026-11-03.csv", "2026-11-04.csv"}) {
        const std::string path = samples + name;
        verdicts.push_back({path, *trv::CheckFileSignature(path, *signatureKey), 0});
    }
    trv::ui::CDigitalSignatureCheckOutputDlg checked(verdicts, &window);
    ok = show(checked, "check-sign-result") && ok;

    trv::ui::CSelectChanelsDlg channels(&window);
    for (int k : {0, 1, 4}) channels.List().item(k)->setCheckState(Qt::Checked);
    ok = show(channels, "select-channels") && ok;

    trv::ui::CRangeSelectDlg ranges(&window);
    ranges.show();
    for (auto [field, text] : {std::pair{&ranges.WarningUpper(), "800"}, {&ranges.WarningLower(), "799"},
                               {&ranges.FailureUpper(), "14,5"}, {&ranges.FailureLower(), "15"}})
        field->setText(QString::fromUtf8(text));
    ranges.move(20, 20);  // a tip shows only on a screen, and the offscreen one is small
    ranges.accept();  // refused: the failure group's upper limit is below its lower one
    trv::test::WaitUntil([] { return QToolTip::isVisible(); }, 2000);
    ok = SaveWithTip(ranges, folder, "select-range-" + suffix) && ok;
    QToolTip::hideText();
    ranges.close();

    trv::PickedChannels picked;
    picked.set(0).set(1).set(4);
    const std::vector<std::string> days{samples + "2026-11-02.csv", samples + "2026-11-03.csv"};
    trv::ui::C3ExtrenumResultDlg extremes(*trv::CalcThreeExtremes(days, picked), &window);
    ok = show(extremes, "extremes-result") && ok;
    trv::ui::CSelectByRangeResultDlg inRange(*trv::SelectByRange(days, picked, trv::RangeLimits{800, 799, 934, 933}),
                                             &window);
    ok = show(inRange, "range-result") && ok;

    trv::ui::CCopyFilesQuestionsDlg question({"/home/user/archive/2026-11-03.csv", false}, &window);
    ok = show(question, "remove-sign-question") && ok;
    return ok;
}

// The live values page after a few replies, three channels plotted. The channels' device copies
// are marked valid with the simulated device's decimal points, as a read of the channels would.
bool LiveValuesPicture(CTRV340ConfiguratorDlg& window, const QString& suffix, const QDir& folder) {
    trv::CConfigurationData& configuration = *trv::GetConfiguration();
    for (std::size_t k = 0; k < configuration.channels.size(); ++k) {
        configuration.ChannelCopyValid[k] = true;
        configuration.channels[k].format_float_digits = static_cast<std::int16_t>(static_cast<int>(k % 7) - 3);
    }
    window.Pages()->setCurrentIndex(CTRV340ConfiguratorDlg::kLiveValuesPage);
    auto& page = *qobject_cast<trv::ui::CResultCtrl*>(window.Pages()->currentWidget());
    page.IntervalField().setText("300");
    QTest::keyClick(&page.IntervalField(), Qt::Key_Return);
    for (int k : {0, 2, 6}) page.PlotChannels().item(k)->setCheckState(Qt::Checked);
    trv::test::WaitUntil([&] { return page.History().Samples().size() >= 8; }, 15000);
    const bool ok = Save(window, folder, "live-values-" + suffix);
    window.Pages()->setCurrentIndex(0);
    return ok;
}

void WriteSample(const std::filesystem::path& path, std::size_t size) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << std::string(size, ';');
}

// The card and a PC folder with archives in them, once for both languages.
void FillFileManagerSamples(const std::filesystem::path& card, const std::filesystem::path& pc) {
    WriteSample(card / "DAY_13.CSV", 421'337);
    WriteSample(card / "CONFIG.CFG", 2'048);
    WriteSample(card / "ARCHIVE" / "2026" / "DAY_12.CSV", 1'600'000);
    WriteSample(card / "LOG" / "EVENTS.TXT", 9'000);
    WriteSample(pc / "Archive_2016" / "DAY_01.CSV", 100);
    std::filesystem::create_directories(pc / "reports");
    WriteSample(pc / "DAY_11.CSV", 1'536);
    WriteSample(pc / "DAY_12.CSV", 3'211'264);
    WriteSample(pc / "merged.csv", 5'000'000);
    WriteSample(pc / "notes.txt", 1'024);
}

// The file manager with both sides listed, and its question windows.
bool FileManagerPictures(CTRV340ConfiguratorDlg& window, const QString& suffix, const QDir& folder,
                         const std::string& pcFolder) {
    trv::ui::CFileManagerCtrl& page = *window.FileManager();
    window.Pages()->setCurrentIndex(CTRV340ConfiguratorDlg::kFileManagerPage);
    trv::test::WaitUntil([&] { return page.CardPanel()->isEnabled(); });
    page.PcPanel()->Open(pcFolder);
    page.Refresh();
    page.PcPanel()->SelectRow(page.PcPanel()->Model().RowOfName("DAY_12.CSV"));
    page.CardPanel()->SelectRow(page.CardPanel()->Model().RowOfName("DAY_13.CSV"));
    page.PcPanel()->setFocus();
    bool ok = Save(window, folder, "file-manager-" + suffix);
    trv::ui::CCopyFilesQuestionsDlg question({pcFolder + "DAY_13.CSV", true}, &window);
    question.show();
    ok = Save(question, folder, "copy-question-" + suffix) && ok;
    question.close();
    trv::ui::CCreateFolderDlg create(&window);
    create.Field()->setText(QStringLiteral("Archive_2027"));
    create.show();
    ok = Save(create, folder, "create-folder-" + suffix) && ok;
    create.close();
    window.Pages()->setCurrentIndex(0);
    return ok;
}

// The channel table after a read from the simulated device, and the read's progress window.
bool ChannelPictures(CTRV340ConfiguratorDlg& window, const QString& suffix, const QDir& folder) {
    bool progress = false;
    trv::test::WhenModal([&](QWidget& modal) {
        auto* dialog = qobject_cast<trv::ui::CProcessChannelsDlg*>(&modal);
        trv::test::WaitUntil([&] { return dialog != nullptr && dialog->BarValue() >= 8; });
        progress = Save(modal, folder, "channels-progress-" + suffix);
    });
    window.Pages()->setCurrentIndex(CTRV340ConfiguratorDlg::kChannelsPage);
    window.ChannelsPage()->Read();
    return Save(window, folder, "channels-page-" + suffix) && progress;
}

// Pictures of one language: the main window and the about box.
bool PicturesIn(int language, const QString& suffix, const QDir& folder, const std::string& pcFolder) {
    CTRV340ConfiguratorDlg window;
    window.SwitchLanguage(language);
    window.resize(CTRV340ConfiguratorDlg::kMinimumWidth, CTRV340ConfiguratorDlg::kMinimumHeight);
    window.show();
    // Connected to the simulated device: the device in the title, its state below the pages.
    trv::test::WaitUntil([&] { return !window.DeviceText().isEmpty() && !window.StatusArea()->StateLine().isEmpty(); });
    bool ok = Save(window, folder, "main-window-" + suffix);
    // The common parameters page after reading the device.
    window.Pages()->setCurrentIndex(CTRV340ConfiguratorDlg::kCommonPage);
    auto* common = window.findChild<trv::ui::CArchivingParamsCtrl*>();
    common->Read();
    ok = Save(window, folder, "common-parameters-" + suffix) && ok;
    ok = ChannelPictures(window, suffix, folder) && ok;
    // The current inputs page after reading the device, with an adjustment's result, and the
    // adjustment's confirmation.
    window.Pages()->setCurrentIndex(CTRV340ConfiguratorDlg::kCurrentInputsPage);
    auto* inputs = window.findChild<trv::ui::CCSPanelTopCtrl*>();
    inputs->Read();
    trv::test::WhenModal([](QWidget& modal) {
        auto& confirmation = static_cast<trv::ui::CAdjustWarningDlg&>(modal);
        confirmation.ConfirmBox().click();
        confirmation.OkButton().click();
    });
    inputs->Adjust();
    ok = Save(window, folder, "current-inputs-" + suffix) && ok;
    trv::ui::CAdjustWarningDlg warning(&window);
    warning.show();
    ok = Save(warning, folder, "adjust-warning-" + suffix) && ok;
    warning.close();
    window.Pages()->setCurrentIndex(CTRV340ConfiguratorDlg::kSyncPage);
    ok = Save(window, folder, "sync-page-" + suffix) && ok;
    window.Pages()->setCurrentIndex(0);
    trv::ui::CAboutDialog about(&window);
    about.show();
    QApplication::processEvents();
    ok = Save(about, folder, "about-" + suffix) && ok;
    about.close();
    ok = FileManagerPictures(window, suffix, folder, pcFolder) && ok;
    ok = ProgressPictures(window, suffix, folder) && ok;
    ok = ArchiveToolPictures(window, suffix, folder) && ok;
    ok = LiveValuesPicture(window, suffix, folder) && ok;
    // The panel with the modem's fields (choosing the modem stops the connection).
    window.CommunicationPanel()->findChild<QRadioButton*>("modem")->click();
    ok = Save(*window.CommunicationPanel(), folder, "panel-modem-" + suffix) && ok;
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: trv340-screenshots FOLDER\n");
        return 1;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!QDir().mkpath(folder.path())) return 1;
    trv::test::PrepareWindowTests();
    QTemporaryDir card, pc;
    FillFileManagerSamples(card.path().toStdString(), pc.path().toStdString());
    trv::test::SimProcess sim(trv::test::SimOptions{.card = card.path().toStdString()});
    if (!sim.Running()) {
        std::fprintf(stderr, "trv340-sim: %s\n", sim.Error().c_str());
        return 1;
    }
    trv::test::CWindowTestHome home("<config><com_port>" + sim.TerminalPath() + "</com_port></config>");
    trv::StartProcessObjects();
    // The Language menu lists the language files in name order: English, Russian.
    const std::string pcFolder = pc.path().toStdString() + "/";
    const bool ok = PicturesIn(0, "en", folder, pcFolder) && PicturesIn(1, "ru", folder, pcFolder);
    return ok ? 0 : 1;
}
