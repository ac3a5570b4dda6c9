// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's own small dialogs.
#include "frame/ui/framedialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "frame/notices.h"
#include "teboutil/controls/logo.h"
#include "teboutil/sjis.h"
#include "teboutil/ui/dialogitems.h"
#include "teboutil/ui/fonts.h"
#include "teboutil/ui/messages.h"
#include "teboutil/ui/window.h"
#include "teboutil/windowtext.h"

namespace tebo::frame {

namespace {

QLabel* iconLabel(QWidget* parent, QStyle::StandardPixmap which) {
    auto* icon = new QLabel(parent);
    const int size = parent->style()->pixelMetric(QStyle::PM_MessageBoxIconSize);
    icon->setPixmap(parent->style()->standardIcon(which).pixmap(size, size));
    icon->setAlignment(Qt::AlignTop);
    return icon;
}

}  // namespace

DataErrorDialog::DataErrorDialog(QWidget* parent, const std::string& settingsFile)
    : SuiteDialog(parent, "DLG_VERROR", settingsFile, helptopic::kDataError) {
    setWindowTitle("データ表示エラー");
    auto* top = new QHBoxLayout;
    top->addWidget(iconLabel(this, QStyle::SP_MessageBoxWarning));
    auto* text = new QLabel(
        "データ未登録か、全てのデータが削除されたと思われます。処理を選択して下さい。", this);
    text->setWordWrap(true);
    text->setMinimumWidth(fontMetrics().horizontalAdvance(QString(24, QChar(0x3042))));
    top->addWidget(text, 1);
    auto* buttons = new QVBoxLayout;
    struct Choice {
        int number;
        const char* text;
    };
    const Choice choices[] = {{201, "データを登録する(&E)"},
                              {102, "データファイルを切り替える(&F)"},
                              {100, "TEBO/Winを終了する(&X)"},
                              {2, "何もしない(&Q)"}};
    for (const Choice& c : choices) {
        auto* b = new QPushButton(QString::fromUtf8(c.text), this);
        b->setObjectName(QString::number(c.number));
        b->setAutoDefault(false);
        if (c.number == 201) b->setDefault(true);
        const int number = c.number;
        connect(b, &QPushButton::clicked, this, [this, number] { done(number); });
        buttons->addWidget(b);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
}

WelcomeDialog::WelcomeDialog(QWidget* parent, const std::string& settingsFile)
    : SuiteDialog(parent, "DLG_WELCOM", settingsFile, helptopic::kWelcome) {
    setWindowTitle("TEBO/Winへようこそ");
    auto* top = new QHBoxLayout;
    top->addWidget(iconLabel(this, QStyle::SP_MessageBoxInformation));
    auto* text = new QLabel(
        "住所録にはまだデータがありません。\n"
        "最初のカードを登録するか、お使いの住所録から書き出したファイルを読み込んで下さい。",
        this);
    text->setWordWrap(true);
    text->setMinimumWidth(fontMetrics().horizontalAdvance(QString(24, QChar(0x3042))));
    top->addWidget(text, 1);
    auto* buttons = new QVBoxLayout;
    struct Choice {
        int number;
        const char* text;
    };
    const Choice choices[] = {
        {kRegister, "最初のカードを登録する(&E)..."},
        {kImportVCard, "vCardファイル(.vcf)を読み込む(&V)..."},
        {kImportGoogle, "Googleコンタクト(CSV)を読み込む(&G)..."},
        {kImportCsv, "CSVファイルを読み込む(&C)..."},
        {0, "後で(&L)"},
    };
    for (const Choice& c : choices) {
        auto* b = new QPushButton(QString::fromUtf8(c.text), this);
        b->setObjectName(c.number ? QString::number(c.number) : QStringLiteral("later"));
        b->setAutoDefault(false);
        if (c.number == kRegister) b->setDefault(true);
        const int number = c.number;
        connect(b, &QPushButton::clicked, this, [this, number] { done(number); });
        buttons->addWidget(b);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
}

NoticeBox::NoticeBox(QWidget* parent, const std::string& settingsFile)
    : SuiteDialog(parent, "DLG_OCRASE", settingsFile, helptopic::kNotices) {
    setWindowTitle("TEBO/Win");
    auto* heading = new QLabel("◎ お 知 ら せ ◎", this);
    QFont bold = font();
    bold.setBold(true);
    heading->setFont(bold);
    heading->setAlignment(Qt::AlignCenter);
    auto* text = new QTextBrowser(this);
    text->setObjectName("text");
    if (!notices().empty()) {
        const Notice& n = notices().front();
        text->setPlainText(QString::fromUtf8(n.title) + "\n\n" + QString::fromUtf8(n.text));
    }
    text->setMinimumSize(fontMetrics().horizontalAdvance(QString(30, QChar(0x3042))),
                         fontMetrics().height() * 12);
    m_later = new QCheckBox("読まなかったことにする(&N)", this);
    auto* close = new QPushButton("閉じる", this);
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_later);
    bottom->addStretch();
    bottom->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(text, 1);
    layout->addLayout(bottom);
}

bool NoticeBox::readLater() const { return m_later->isChecked(); }

NoticesViewer::NoticesViewer(QWidget* parent, const std::string& settingsFile)
    : SuiteDialog(parent, "DLG_OCRASL", settingsFile, helptopic::kNotices) {
    setWindowTitle("お知らせビューア");
    auto* count = new QLabel(QString("お知らせの数: %1").arg(notices().size()), this);
    m_list = new QListWidget(this);
    m_list->setFont(CREATEDLGITEMFIXFONT(this, settingsFile));
    for (const Notice& n : notices()) m_list->addItem(QString::fromStdString(noticeListLine(n)));
    m_text = new QTextBrowser(this);
    m_text->setMinimumSize(fontMetrics().horizontalAdvance(QString(32, QChar(0x3042))),
                           fontMetrics().height() * 10);
    connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row < 0 || row >= static_cast<int>(notices().size())) {
            m_text->clear();
            return;
        }
        m_text->setPlainText(QString::fromUtf8(notices()[row].text));
    });
    m_list->setCurrentRow(0);
    m_list->setMaximumHeight(m_list->sizeHintForRow(0) * 5 + 2 * m_list->frameWidth());
    auto* buttons = new QDialogButtonBox(this);
    auto* close = buttons->addButton("閉じる", QDialogButtonBox::AcceptRole);
    auto* help = buttons->addButton("ﾍﾙﾌﾟ(&H)", QDialogButtonBox::HelpRole);
    close->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(help, &QPushButton::clicked, this, &SuiteDialog::help);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(count);
    layout->addWidget(m_list);
    layout->addWidget(m_text, 1);
    layout->addWidget(buttons);
}

QString NoticesViewer::shownText() const { return m_text->toPlainText(); }

VersionBox::VersionBox(QWidget* parent, const std::string& settingsFile)
    : SuiteDialog(parent, "DLG_VERJON", settingsFile, helptopic::kVersion) {
    setWindowTitle("バージョン情報");
    auto* icon = new QLabel(this);
    icon->setPixmap(QApplication::windowIcon().pixmap(32, 32));
    auto* name = new QLabel(this);
    name->setObjectName("1104");
    SETVERSIONBOXTEXT(name);
    auto* copyright = new QLabel(this);
    copyright->setObjectName("1845");
    SETCOPYRIGHTBOXTEXT(copyright);
    auto* logo = new controls::Logo(this, controls::Logo::kCentered);
    logo->setObjectName("1930");
    logo->setMinimumHeight(32);
    auto* memory = new QLabel(this);
    memory->setObjectName("1000");
    memory->setFont(CREATEDLGITEMFIXFONT(memory, settingsFile));
    // What Linux can tell of the resources: the memory still free and the load.
    QStringList resources;
    if (const auto kb = window::availableMemoryKb())
        resources << QString::fromStdString(window::memoryLine(*kb));
    if (const auto load = window::systemLoadLine()) resources << QString::fromStdString(*load);
    memory->setText(resources.join('\n'));
    auto* ok = new QPushButton("OK", this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* top = new QHBoxLayout;
    top->addWidget(icon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->addWidget(name);
    texts->addWidget(copyright);
    top->addLayout(texts, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(logo);
    layout->addWidget(memory);
    layout->addWidget(ok, 0, Qt::AlignCenter);
    if (parent && parent->isVisible()) {
        adjustSize();
        MOVEWINDOWTOCENTER(this, parent);
    }
}

}  // namespace tebo::frame
