// SPDX-License-Identifier: GPL-3.0-or-later
// The help window and its topics.
#include "teboutil/ui/helpwindow.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QTextBrowser>
#include <QTextStream>
#include <QUrl>
#include <QVBoxLayout>

namespace tebo::ui {

HelpPages readHelpPages(const QString& indexFile) {
    HelpPages pages;
    QFile index(indexFile);
    if (!index.open(QIODevice::ReadOnly | QIODevice::Text)) return pages;
    const QString folder = QFileInfo(indexFile).path() + '/';
    QTextStream in(&index);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (line.isEmpty() || line.startsWith('#')) continue;
        const QStringList parts = line.split('\t');
        if (parts.size() < 3) continue;
        HelpTopic t;
        t.context = parts[0].toInt();
        t.file = folder + parts[1];
        t.title = parts[2];
        if (parts.size() > 3) t.keywords = parts[3].split(',', Qt::SkipEmptyParts);
        pages.topics.push_back(t);
    }
    return pages;
}

const HelpPages& builtInHelpPages() {
    static const HelpPages pages = readHelpPages(":/help/topics.txt");
    return pages;
}

const HelpTopic* HelpPages::find(int context) const {
    for (const HelpTopic& t : topics)
        if (t.context == context) return &t;
    return nullptr;
}

std::vector<const HelpTopic*> HelpPages::search(const QString& text) const {
    std::vector<const HelpTopic*> found;
    for (const HelpTopic& t : topics) {
        bool match = text.isEmpty() || t.title.contains(text, Qt::CaseInsensitive);
        for (const QString& k : t.keywords) match = match || k.contains(text, Qt::CaseInsensitive);
        if (match) found.push_back(&t);
    }
    return found;
}

HelpWindow::HelpWindow(const HelpPages& pages, QWidget* parent)
    : QWidget(parent, Qt::Window), m_pages(pages) {
    setObjectName("TEBOWIN.HLP");
    setWindowTitle("TEBO/Win ヘルプ");
    // Esc closes the window, as it does every dialog.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
    m_browser = new QTextBrowser(this);
    m_browser->setOpenLinks(false);
    connect(m_browser, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
        // Links between topics name the context number: "topic:10070".
        if (url.scheme() == "topic") showTopic(url.path().toInt());
    });
    auto* contents = new QPushButton("目次(&C)", this);
    auto* search = new QPushButton("キーワードで検索(&S)...", this);
    auto* back = new QPushButton("戻る(&B)", this);
    connect(contents, &QPushButton::clicked, this, &HelpWindow::showContents);
    connect(search, &QPushButton::clicked, this, &HelpWindow::showSearch);
    connect(back, &QPushButton::clicked, m_browser, &QTextBrowser::backward);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(contents);
    buttons->addWidget(search);
    buttons->addWidget(back);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(m_browser, 1);
    resize(fontMetrics().horizontalAdvance(QString(48, QChar(0x3042))),
           fontMetrics().height() * 36);
}

void HelpWindow::showTopic(int context) {
    const HelpTopic* t = m_pages.find(context);
    if (!t && !m_pages.topics.empty()) t = &m_pages.topics.front();
    if (t) open(*t);
}

void HelpWindow::showContents() {
    if (!m_pages.topics.empty()) open(m_pages.topics.front());
}

void HelpWindow::open(const HelpTopic& topic) {
    // Opened by address, so that the browser keeps the history "戻る" goes back in.
    m_browser->setSource(topic.file.startsWith(":/") ? QUrl("qrc" + topic.file)
                                                     : QUrl::fromLocalFile(topic.file));
    m_context = topic.context;
    setWindowTitle("TEBO/Win ヘルプ - " + topic.title);
    show();
    raise();
    activateWindow();
}

void HelpWindow::showSearch() {
    // The keyword search starts with an empty key, so every topic is listed at first.
    QDialog dialog(this);
    dialog.setWindowModality(Qt::WindowModal);  // blocks the help window, no other
    dialog.setObjectName("HelpSearch");
    dialog.setWindowTitle("キーワードで検索");
    auto* label = new QLabel("キーワード(&K):", &dialog);
    auto* key = new QLineEdit(&dialog);
    label->setBuddy(key);
    auto* list = new QListWidget(&dialog);
    auto fill = [this, list](const QString& text) {
        list->clear();
        for (const HelpTopic* t : m_pages.search(text)) {
            auto* item = new QListWidgetItem(t->title, list);
            item->setData(Qt::UserRole, t->context);
        }
        list->setCurrentRow(0);
    };
    fill(QString());
    connect(key, &QLineEdit::textChanged, &dialog, fill);
    connect(list, &QListWidget::itemActivated, &dialog, &QDialog::accept);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, &dialog);
    buttons->addButton("表示(&D)", QDialogButtonBox::AcceptRole)->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(label);
    layout->addWidget(key);
    layout->addWidget(list, 1);
    layout->addWidget(buttons);
    if (dialog.exec() == QDialog::Accepted && list->currentItem())
        showTopic(list->currentItem()->data(Qt::UserRole).toInt());
}

}  // namespace tebo::ui
