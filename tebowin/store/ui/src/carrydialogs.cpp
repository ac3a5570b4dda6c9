// SPDX-License-Identifier: GPL-3.0-or-later
// Moving, copying and merging records between data files.
#include "store/ui/carrydialogs.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>

#include "base/settings.h"
#include "dialogparts.h"
#include "store/datafile.h"
#include "store/datafiles.h"
#include "store/ui/datafiledialogs.h"
#include "store/ui/recordrows.h"
#include "teboutil/sjis.h"
#include "teboutil/ui/messages.h"
#include "teboutil/ui/window.h"

namespace tebo::store {
namespace {

QListView* recordList(QWidget* parent, const std::string& settingsFile, QLabel* heading,
                      RecordRowsModel* model) {
    auto* list = new QListView(parent);
    list->setObjectName("1073");
    list->setModel(model);
    list->setUniformItemSizes(true);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    useFixedPitch(settingsFile, list, heading, 20 + 1 + 12);
    list->setMinimumHeight(list->fontMetrics().height() * 12);
    return list;
}

// The merge row "%-2s%-40s %4d件 %4d.%02d.%02d %02d:%02d", cp932, "◆" on selected rows.
std::string mergeRow(const EntryStatus& s, const DataFileEntry& e, bool selected) {
    char row[160];
    std::snprintf(row, sizeof row, "%-2s%-40s %4d%s %4d.%02d.%02d %02d:%02d",
                  selected ? sjis::lit("◆").c_str() : "", std::string(e.comment()).c_str(), s.count,
                  sjis::lit("件").c_str(), s.changed.year, s.changed.month, s.changed.day,
                  s.changed.hour, s.changed.minute);
    return row;
}

}  // namespace

QString carryModeWord(CarryMode mode) { return mode == CarryMode::Move ? "移動" : "複写"; }

// ---- DLG_CPMOVE ----------------------------------------------------------------------------

MoveCopyDialog::MoveCopyDialog(QWidget* parent, const std::string& home, const std::string& path,
                               int number)
    : SuiteDialog(parent, "DLG_CPMOVE", parts::settingsOf(home), kMoveCopyHelpTopic),
      m_home(home),
      m_path(path),
      m_number(number),
      m_comments(base::readCategoryComments(home)) {
    setWindowTitle("データの移動と複写");
    auto* heading = parts::text(this, recordRowsHeading(), 1081);
    m_model = new RecordRowsModel(this);
    m_list = recordList(this, settingsFile(), heading, m_model);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &MoveCopyDialog::selectionChanged);
    m_total = parts::text(this, {}, 1463);
    m_selected = parts::text(this, {}, 1289);
    m_move = new QRadioButton("移動(&M)", this);
    m_move->setObjectName("1518");
    m_copy = new QRadioButton("複写(&C)", this);
    m_copy->setObjectName("1517");
    m_move->setChecked(true);
    m_run = parts::button(this, "実行(&G)", 1);
    auto* close = parts::button(this, "終了(&Q)", 2);
    auto* help = parts::button(this, "ﾍﾙﾌﾟ(&H)", ui::kHelpCommand);
    m_run->setDefault(true);
    connect(m_run, &QPushButton::clicked, this, &MoveCopyDialog::run);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, &SuiteDialog::help);

    auto* counts = new QHBoxLayout;
    counts->addWidget(m_total);
    counts->addStretch();
    counts->addWidget(m_selected);
    auto* left = new QVBoxLayout;
    left->addWidget(heading);
    left->addWidget(m_list, 1);
    left->addLayout(counts);
    auto* right = new QVBoxLayout;
    right->addSpacing(heading->sizeHint().height());
    right->addWidget(m_move);
    right->addWidget(m_copy);
    right->addSpacing(m_run->sizeHint().height() / 2);
    for (QPushButton* b : {m_run, close, help}) right->addWidget(b);
    right->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(right);
    refill();
}

int MoveCopyDialog::recordCount() const { return m_model->rowCount(); }

void MoveCopyDialog::refill() {
    const RecordCount loaded = m_model->load(m_path, m_comments);
    m_loadError = loaded.error;
    // A file that cannot be read shows that, not a total of 0, and offers nothing to carry.
    m_total->setText(loaded.ok ? QString("全%1件").arg(loaded.count) : QString("読めません"));
    selectionChanged();
}

void MoveCopyDialog::selectionChanged() {
    const int n = static_cast<int>(selectedRows(m_list).size());
    m_selected->setText(QString::asprintf("選択%5d件", n));
    m_run->setEnabled(n > 0);
}

void MoveCopyDialog::run() {
    CarryRequest request;
    request.home = m_home;
    request.indexes = selectedRows(m_list);
    if (request.indexes.empty()) return;
    request.mode = m_copy->isChecked() ? CarryMode::Copy : CarryMode::Move;
    // The pick starts on the first other registered file: the current one would be refused.
    DataFileList entries;
    int destination = std::max(m_number, 0);
    if (readDataFileList(m_home, entries)) destination = firstOtherRegistered(entries, m_number);
    const QString label = request.mode == CarryMode::Copy ? "複写先の" : "移動先の";
    if (!PickDataFile(this, m_home, destination, label, m_number)) return;
    DataFileList list;
    if (!readDataFileList(m_home, list)) return;
    const DataFileEntry& entry = list[static_cast<size_t>(destination)];
    request.from = m_path;
    request.to = entryPath(m_home, destination, entry);
    if (destination == m_number || sameFile(request.from, request.to)) {
        ui::messages().warn(this, kCarryIntoItself, windowTitle());
        return;
    }
    request.destination = destination;
    request.destinationComment = std::string(entry.comment());
    for (int i : request.indexes) request.rows.push_back(m_model->rows()[static_cast<size_t>(i)]);
    CarryDialog carry(this, settingsFile(), std::move(request));
    carry.exec();
    m_carried += carry.outcome().carried;
    if (carry.outcome().carried > 0) {
        refill();
        if (!m_loadError.empty())
            ui::messages().warn(this, QString::fromStdString(m_loadError), windowTitle());
    }
}

// ---- DLG_CPMVEX ----------------------------------------------------------------------------

CarryDialog::CarryDialog(QWidget* parent, const std::string& settingsFile, CarryRequest request)
    : SuiteDialog(parent, "DLG_CPMVEX", settingsFile, 0), m_request(std::move(request)) {
    const QString word = carryModeWord(m_request.mode);
    setWindowTitle("データの" + word);
    m_destination = parts::text(this,
                                QString("%1先: №%2 ").arg(word).arg(m_request.destination + 1) +
                                    sjis::toQString(m_request.destinationComment),
                                1519);
    m_model = new RecordRowsModel(this);
    m_model->setRows(m_request.rows);
    m_list = recordList(this, settingsFile, nullptr, m_model);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setMinimumHeight(m_list->fontMetrics().height() * 8);
    m_count = parts::text(
        this, word + QString::asprintf("%5d件", static_cast<int>(m_request.indexes.size())), 1289);
    m_status = parts::text(this, QString("データを%1します。").arg(word), 1030);
    m_run = parts::button(this, "実行(&G)", 1);
    m_cancel = parts::button(this, "ｷｬﾝｾﾙ(&Q)", 2);
    m_run->setDefault(true);
    connect(m_run, &QPushButton::clicked, this, &CarryDialog::run);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_status, 1);
    buttons->addWidget(m_run);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_destination);
    layout->addWidget(m_list, 1);
    layout->addWidget(m_count);
    layout->addLayout(buttons);
}

void CarryDialog::run() {
    m_run->setEnabled(false);
    m_cancel->setEnabled(false);
    m_status->setText(carryModeWord(m_request.mode) + "中...");
    m_status->repaint();
    {
        const ui::WaitCursor wait;
        m_outcome = carryRecords(m_request.home, m_request.from, m_request.to, m_request.indexes,
                                 m_request.mode);
    }
    m_model->removeFirst(m_outcome.carried);
    if (!m_outcome.done) {
        ui::messages().warn(this, QString::fromStdString(m_outcome.message), windowTitle());
        reject();
        return;
    }
    accept();
}

// ---- DLG_DFMRGS ----------------------------------------------------------------------------

ProgressBar::ProgressBar(QWidget* parent) : QWidget(parent) { setObjectName("1540"); }

void ProgressBar::setPercent(int percent) {
    percent = std::clamp(percent, 0, 100);
    if (percent == m_percent) return;
    m_percent = percent;
    update();
}

QSize ProgressBar::sizeHint() const {
    return {fontMetrics().horizontalAdvance(QString(30, QChar('0'))), fontMetrics().height() + 8};
}

void ProgressBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect frame = rect().adjusted(0, 0, -1, -1);
    const QRect inside = rect().adjusted(1, 1, -1, -1);
    const QRect filled(inside.left(), inside.top(), inside.width() * m_percent / 100,
                       inside.height());
    const QString text = QString(" %1% ").arg(m_percent);
    p.fillRect(inside, palette().base());
    p.setPen(palette().text().color());
    p.drawText(inside, Qt::AlignCenter, text);
    // The filled part shows the text in white on blue.
    p.fillRect(filled, Qt::blue);
    p.setClipRect(filled);
    p.setPen(Qt::white);
    p.drawText(inside, Qt::AlignCenter, text);
    p.setClipping(false);
    p.setPen(palette().windowText().color());
    p.drawRect(frame);
}

MergeProgressBox::MergeProgressBox(QWidget* parent, const std::string& settingsFile)
    : SuiteDialog(parent, "DLG_DFMRGS", settingsFile, 0) {
    setWindowTitle("データファイル結合");
    m_phase = parts::text(this, "結合中", 1745);
    m_bar = new ProgressBar(this);
    m_status = parts::text(this, "しばらく、お待ち下さい。", 1030);
    m_cancel = parts::button(this, "ｷｬﾝｾﾙ", 2);
    connect(m_cancel, &QPushButton::clicked, this, &MergeProgressBox::cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_phase);
    layout->addWidget(m_bar);
    layout->addWidget(m_status);
    layout->addWidget(m_cancel, 0, Qt::AlignCenter);
}

void MergeProgressBox::setProgress(long done, long total) {
    m_phase->setText(done > total / 2 ? "保存中" : "結合中");
    m_bar->setPercent(total > 0 ? static_cast<int>(done * 100 / total) : 0);
    emit progressed(done, total);
}

void MergeProgressBox::reject() { cancel(); }

void MergeProgressBox::cancel() {
    if (m_cancelled) return;
    m_cancelled = true;
    m_status->setText("処理を中止します。");
    m_cancel->setEnabled(false);
}

// ---- DLG_DFMERG ----------------------------------------------------------------------------

MergeDialog::MergeDialog(QWidget* parent, const std::string& home, int currentNumber)
    : SuiteDialog(parent, "DLG_DFMERG", parts::settingsOf(home), kMergeHelpTopic),
      m_home(home),
      m_current(currentNumber) {
    setWindowTitle("データファイルの結合");
    auto* heading = new QLabel(sjis::toQString(listHeading()), this);
    m_list = new QListWidget(this);
    m_list->setObjectName("101");
    m_list->setSelectionMode(QAbstractItemView::MultiSelection);
    m_list->setUniformItemSizes(true);
    useFixedPitch(settingsFile(), m_list, heading, 2 + 40 + 1 + 6 + 1 + 16);
    m_list->setMinimumHeight(m_list->fontMetrics().height() * 12);
    heading->setIndent(m_list->frameWidth() + 4);
    connect(m_list, &QListWidget::itemSelectionChanged, this, &MergeDialog::selectionChanged);
    m_files = parts::text(this, {}, 1289);
    m_total = parts::text(this, {}, 1463);
    m_run = parts::button(this, "実行(&G)", 1);
    m_close = parts::button(this, "終了(&Q)", 2);
    m_help = parts::button(this, "ﾍﾙﾌﾟ(&H)", ui::kHelpCommand);
    m_run->setDefault(true);
    connect(m_run, &QPushButton::clicked, this, &MergeDialog::run);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_help, &QPushButton::clicked, this, &SuiteDialog::help);

    auto* counts = new QHBoxLayout;
    counts->addWidget(new QLabel("選択ファイル:", this));
    counts->addWidget(m_files);
    counts->addWidget(new QLabel("個", this));
    counts->addSpacing(parts::cellsWidth(this, 4));
    counts->addWidget(new QLabel("結合後の件数:", this));
    counts->addWidget(m_total);
    counts->addWidget(new QLabel("件", this));
    counts->addStretch();
    auto* left = new QVBoxLayout;
    left->addWidget(heading);
    left->addWidget(m_list, 1);
    left->addLayout(counts);
    auto* right = new QVBoxLayout;
    right->addSpacing(heading->sizeHint().height());
    for (QPushButton* b : {m_run, m_close, m_help}) right->addWidget(b);
    right->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(right);
    fill();
}

void MergeDialog::fill() {
    m_candidates.clear();
    m_counts.clear();
    m_paths.clear();
    {
        const QSignalBlocker quiet(m_list);
        m_list->clear();
        DataFileList list;
        if (readDataFileList(m_home, list)) {
            for (int k = 0; k < kListEntries; ++k) {
                const DataFileEntry& e = list[static_cast<size_t>(k)];
                const EntryStatus s = entryStatus(m_home, k, e);
                if (s.kind != EntryStatus::Present || s.count < 1 || s.isProtected) continue;
                m_candidates.push_back(k);
                m_counts.push_back(s.count);
                m_paths.push_back(s.path);
                auto* item = new QListWidgetItem(sjis::toQString(mergeRow(s, e, false)));
                // The row with and without the mark, so a selection change redraws cheaply.
                item->setData(Qt::UserRole, sjis::toQString(mergeRow(s, e, true)));
                item->setData(Qt::UserRole + 1, item->text());
                m_list->addItem(item);
            }
        }
    }
    selectionChanged();
}

void MergeDialog::selectionChanged() {
    int files = 0;
    long total = 0;
    for (int row = 0; row < m_list->count(); ++row) {
        QListWidgetItem* item = m_list->item(row);
        const bool selected = item->isSelected();
        item->setText(item->data(selected ? Qt::UserRole : Qt::UserRole + 1).toString());
        if (selected) {
            ++files;
            total += m_counts[static_cast<size_t>(row)];
        }
    }
    m_files->setText(QString::number(files));
    m_total->setText(QString::number(total));
    m_run->setEnabled(!m_running && files >= 2);
}

void MergeDialog::reject() {
    // While a merge runs only the progress box's cancel acts.
    if (!m_running) SuiteDialog::reject();
}

void MergeDialog::stopped(const QString& error, const QString& title) {
    if (!error.isEmpty()) ui::messages().warn(this, error, title);
    ui::messages().inform(this, "結合処理を中止しました。", "結合中止");
}

void MergeDialog::run() {
    std::vector<std::string> sources;
    for (int row = 0; row < m_list->count(); ++row)
        if (m_list->item(row)->isSelected()) sources.push_back(m_paths[static_cast<size_t>(row)]);
    if (sources.size() < 2) return;
    m_outcome = {};
    int destination = m_current;
    if (!PickDataFile(this, m_home, destination, "保存先の", m_current)) {
        ui::messages().beep(ui::Icon::Information);
        stopped({}, {});
        return;
    }
    DataFileList list;
    if (!readDataFileList(m_home, list)) return;
    const EntryStatus target =
        entryStatus(m_home, destination, list[static_cast<size_t>(destination)]);

    MergeProgressBox box(this, settingsFile());
    box.setWindowModality(Qt::WindowModal);
    m_running = true;
    for (QWidget* w : std::initializer_list<QWidget*>{m_list, m_run, m_close, m_help})
        w->setEnabled(false);
    box.show();
    emit mergeStarted(&box);
    // Asked once the join is through, only when the destination holds records.
    const auto chooseSave = [this] {
        const int answer = ui::messages().ask(this, "保存先のデータに上書きしてもいいですか？",
                                              "保存", ui::Buttons::YesNo, ui::Icon::Question);
        return answer == ui::kYes ? MergeSave::Replace : MergeSave::Append;
    };
    m_outcome = mergeDataFiles(m_home, sources, target.path, base::workDirectory(m_home),
                               chooseSave, [&](long done, long total) {
                                   box.setProgress(done, total);
                                   // Lets the cancel button be pressed between records.
                                   QApplication::processEvents();
                                   return !box.cancelled();
                               });
    box.hide();
    m_running = false;
    for (QWidget* w : std::initializer_list<QWidget*>{m_list, m_close, m_help}) w->setEnabled(true);
    ui::messages().beep(ui::Icon::Information);
    if (m_outcome.status == MergeOutcome::Failed)
        stopped(QString::fromStdString(m_outcome.message),
                m_outcome.step == MergeOutcome::Save ? "保存エラー" : "結合エラー");
    else if (m_outcome.status == MergeOutcome::Cancelled)
        stopped({}, {});
    else
        ++m_completed;
    fill();
}

}  // namespace tebo::store
