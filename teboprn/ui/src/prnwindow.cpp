// SPDX-License-Identifier: GPL-3.0-or-later
#include "teboprn/ui/prnwindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QTimer>

#include "store/datafile.h"
#include "teboprn/cardpainter.h"
#include "teboprn/postcard.h"
#include "teboprn/ui/prndialogs.h"
#include "teboutil/home.h"
#include "teboutil/sjis.h"
#include "teboutil/ui/messages.h"

namespace tebo::prn {
namespace {

PrintDialogRunner& printDialogRunner() {
    static PrintDialogRunner runner;
    return runner;
}

bool runPrintDialog(QWidget* owner, QPrinter& printer) {
    if (printDialogRunner()) return printDialogRunner()(owner, printer);
    QPrintDialog dialog(&printer, owner);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    return dialog.exec() == QDialog::Accepted;
}

// Five device units in from the window's corner.
constexpr int kPreviewMargin = 5;

}  // namespace

void setPrintDialogRunner(PrintDialogRunner runner) { printDialogRunner() = std::move(runner); }

PreviewWidget::PreviewWidget(TextShaper& shaper, QWidget* parent)
    : QWidget(parent), m_shaper(shaper) {
    setObjectName("preview");
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
}

void PreviewWidget::showCard(const std::string& path, int index, const PrintSettings& settings) {
    m_path = path;
    m_index = index;
    m_settings = settings;
    update();
}

QSize PreviewWidget::sizeHint() const {
    return QSize(kCardWidth * logicalDpiX() / 254 + 2 * kPreviewMargin,
                 kCardHeight * logicalDpiY() / 254 + 2 * kPreviewMargin);
}

void PreviewWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    useCardUnits(painter, logicalDpiX(), logicalDpiY(), QPointF(kPreviewMargin, kPreviewMargin));
    QPen pen(Qt::black);
    pen.setCosmetic(true);
    painter.setPen(pen);
    store::Record record;
    const bool shown = !m_path.empty() && readCard(m_path, m_index, record);
    const CardFields fields = shown ? cardFields(record, m_settings) : CardFields{};
    drawFrame(painter, isSevenDigitCode(fields.zip));
    if (shown) drawTexts(painter, m_shaper, cardLayout(record, m_settings));
}

QString PrnWindow::title() { return "TEBO/Win - ハガキ宛名印刷"; }

PrnWindow::PrnWindow(const std::string& home, const std::string& dataFile)
    : m_home(home), m_dataFile(dataFile) {
    setObjectName("CLASS@TEBOWIN@HAGAKI");
    setWindowTitle(title());
    m_settings = readPrintSettings(settingsFile());
    m_view = new PreviewWidget(m_shaper, this);
    setCentralWidget(m_view);
    setAcceptDrops(true);

    QMenu* file = menuBar()->addMenu("ファイル(&F)");
    menuBar()->setObjectName("IDR_MAINMENU");
    const struct {
        int command;
        const char* text;
        bool separatorAfter;
    } items[] = {
        {kChooseCommand, "データの選択(&S)...", false}, {kListCommand, "データの一覧(&L)...", true},
        {kSettingsCommand, "設定変更(&O)...", false},   {kPrintCommand, "印刷(&P)...", true},
        {kExitCommand, "宛名印刷の終了(&X)", false},
    };
    for (const auto& item : items) {
        QAction* action = file->addAction(QString::fromUtf8(item.text));
        action->setData(item.command);
        connect(action, &QAction::triggered, this, [this, c = item.command] { run(c); });
        if (item.separatorAfter) file->addSeparator();
    }
    m_info = new InfoBox(this);
    refresh();
}

PrnWindow::~PrnWindow() = default;

std::string PrnWindow::settingsFile() const { return settingsFilePath(m_home); }

void PrnWindow::run(int command) {
    switch (command) {
        case kChooseCommand:
            chooseRecords();
            break;
        case kListCommand:
            listRecords();
            break;
        case kSettingsCommand:
            changeSettings();
            break;
        case kPrintCommand:
            print();
            break;
        case kExitCommand:
            close();
            break;
        default:
            break;
    }
}

void PrnWindow::refresh() {
    m_view->showCard(m_dataFile.empty() ? std::string() : m_chosen.source(m_dataFile), m_preview,
                     m_settings);
    m_info->showSettings(m_settings, m_chosen.count());
}

void PrnWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // The information box stands beside the window.
    m_info->move(frameGeometry().topRight() + QPoint(8, 0));
}

std::vector<std::string> PrnWindow::rowsOf(const std::string& path) {
    std::vector<std::string> rows;
    if (path.empty()) return rows;
    const bool read = store::forEachRecord(path, [&](int, const store::Record& r) {
        rows.push_back(listRow(r));
        return true;
    });
    if (!read)
        ui::messages().warn(
            this, QString("「%1」を読み取れません。").arg(QString::fromStdString(path)), title());
    return rows;
}

void PrnWindow::chooseRecords() {
    const std::vector<std::string> rows = rowsOf(m_dataFile);
    ChoiceDialog dialog(this, settingsFile(), rows);
    if (dialog.exec() != QDialog::Accepted) return;
    std::string error;
    if (!m_chosen.choose(m_dataFile, dialog.chosen(), &error))
        ui::messages().warn(this, QString::fromStdString(error), title());
    m_preview = 0;
    refresh();
}

void PrnWindow::listRecords() {
    ListDialog dialog(this, settingsFile(), rowsOf(m_chosen.source(m_dataFile)), m_preview);
    dialog.exec();
    if (dialog.jumpTo() >= 0) {
        m_preview = dialog.jumpTo();
        refresh();
    }
}

void PrnWindow::changeSettings() {
    FontChangeDialog dialog(this, settingsFile(), m_settings);
    dialog.exec();
    m_settings = dialog.settings();
    refresh();
}

void PrnWindow::print() {
    const std::string source = m_chosen.source(m_dataFile);
    const int count = source.empty() ? 0 : countCards(source);
    if (count <= 0) {
        ui::messages().inform(this, "印刷するデータがありません。", title());
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(title());
    usePostcardPages(printer);
    if (!runPrintDialog(this, printer)) return;
    if (ui::messages().ask(this, "宛名印刷を開始します。\nプリンタを準備して下さい。", title(),
                           ui::Buttons::YesNo, ui::Icon::Question) != ui::kYes)
        return;
    // The card is the paper, whatever the dialog offered; its corner is the origin.
    usePostcardPages(printer);
    printer.setFullPage(true);

    setEnabled(false);
    PrintProgressBox progress(this, settingsFile());
    progress.setWindowModality(Qt::ApplicationModal);
    progress.show();
    PrintJob job;
    job.source = source;
    for (int i = 0; i < count; ++i) job.indexes.push_back(i);
    job.settings = m_settings;
    job.beforeCard = [&](const CardFields& f) {
        progress.showCard(sjis::toQString(f.name), sjis::toQString(f.zip),
                          sjis::toQString(f.address1));
        QApplication::processEvents();
        return !progress.cancelled();
    };
    job.abandon = [&] { return printer.abort(); };
    const PrintResult result = printCards(printer, m_shaper, job);
    setEnabled(true);
    progress.hide();
    if (result == PrintResult::Failed)
        ui::messages().warn(this, "印刷できません。プリンタの設定を確かめて下さい。", title());
}

void PrnWindow::takeDroppedFile(const std::string& path) {
    m_dataFile = path;
    m_preview = 0;
    if (m_chosen.count() > 0) {
        ui::messages().inform(
            this, "データファイルが変更されました。\n再度データを選択して下さい。", title());
        m_chosen.clear();
        refresh();
        chooseRecords();
        return;
    }
    refresh();
}

void PrnWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void PrnWindow::dropEvent(QDropEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty() || !urls.first().isLocalFile()) return;
    event->acceptProposedAction();
    const std::string path = urls.first().toLocalFile().toStdString();
    // The choice dialog that may follow must not run inside the drop.
    QTimer::singleShot(0, this, [this, path] { takeDroppedFile(path); });
}

void PrnWindow::closeEvent(QCloseEvent* event) {
    if (!m_finished) {
        m_finished = true;
        std::string error;
        if (!writePrintSettings(settingsFile(), m_settings, &error))
            ui::messages().warn(this, QString::fromStdString(error), title());
        m_chosen.clear();
    }
    m_info->hide();
    event->accept();
}

}  // namespace tebo::prn
