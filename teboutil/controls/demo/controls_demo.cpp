// SPDX-License-Identifier: GPL-3.0-or-later
// A dialog showing every control of the library, to look at them and try them by hand.
// --grab FILE saves a picture of the dialog (and FILE with "-chooser" and "-dir" before the
// extension for the choosers) and ends.
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "teboutil/controls/arrowedit.h"
#include "teboutil/controls/choosers.h"
#include "teboutil/controls/flattext.h"
#include "teboutil/controls/itemview.h"
#include "teboutil/controls/logo.h"
#include "teboutil/controls/spinbutton.h"
#include "teboutil/controls/tabstrip.h"
#include "teboutil/controls/transparent.h"
#include "teboutil/sjis.h"
#include "teboutil/ui/fonts.h"

using namespace tebo::controls;

namespace {

// A spin with its buddy edit: the spin's value goes into the edit on every change.
QWidget* spinRow(QWidget* parent, const QString& caption, int value, int minimum, int maximum,
                 int step, int style, FlatText* status) {
    // The row owns its label, edit and spin, and it is the context of both connections. The
    // lambdas with their raw pointers are therefore disconnected when the row goes.
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    auto* label = new QLabel(caption, row);
    auto* edit = new ArrowEdit(row);
    // The buddy makes the & shortcut in the caption move the focus to the edit.
    label->setBuddy(edit);
    layout->addWidget(label);
    layout->addSpacing(4);
    edit->setFixedWidth(48);
    auto* spin = new SpinButton(row, style);
    spin->setFixedSize(14, edit->sizeHint().height());
    QObject::connect(spin, &SpinButton::notified, row, [spin, edit, status](int code) {
        if (code == SpinButton::kChanged) edit->setText(QString::number(spin->value()));
        status->setText(
            QStringLiteral("VantleSPIN: code %1, value %2").arg(code).arg(spin->value()));
    });
    QObject::connect(edit, &ArrowEdit::notified, row, [spin, status](int code) {
        // Ctrl+Up and Ctrl+Down step the spin as its halves do.
        const auto half =
            code == ArrowEdit::kCtrlUp ? SpinButton::Half::Upper : SpinButton::Half::Lower;
        // The step starts from the spin's own value, not from the text in the edit, so text typed
        // there has no influence on it.
        spin->setValue(spin->steppedValue(half, {}));
        status->setText(QStringLiteral("VantleEDIT: code %1").arg(code));
    });
    // Comes after the connections, so that a change reported while the values are set already
    // reaches the edit.
    SETSPINVALUEEX(*spin, value, minimum, maximum, step, 0);
    layout->addWidget(edit);
    layout->addWidget(spin);
    layout->addStretch();
    return row;
}

// A small card of item views in the stored card font.
QWidget* cardArea(QWidget* parent, FlatText* status) {
    auto* card = new QWidget(parent);
    // A plain child widget does not paint its palette's Window colour unless this is on. The
    // colour is the same as the items' background below, so change both together.
    card->setAutoFillBackground(true);
    QPalette pal = card->palette();
    pal.setColor(QPalette::Window, QColor(255, 255, 224));
    card->setPalette(pal);
    QFont font(QStringLiteral("ＭＳ ゴシック"));
    font.setPixelSize(16);
    font.setFixedPitch(true);
    // x and width count character cells of the card font, and data and label are plain literals
    // that lit() converts below.
    struct Item {
        int id, x, y, width;
        const char* label;
        const char* data;
        int command;
    };
    const Item items[] = {
        {10000, 8, 2, 24, "氏名　", "山田　太郎", 0},
        {10001, 8, 7, 24, "ﾌﾘｶﾞﾅ ", "ﾔﾏﾀﾞ ﾀﾛｳ", 0},
        {10002, 8, 12, 24, "分類　", "A 友人", 0},
        {10020, 8, 18, 40, "住所　", "東京都千代田区丸の内１－２－３", 0},
        {10021, 8, 23, 20, "電話　", "03-1234-5678", 3100},
        {10030, 8, 28, 30, "ﾒｰﾙ  ", "taro@example.jp", 3101},
    };
    // Has to be measured with the very font the items get, as the card's size is worked out from
    // it.
    const CellMetrics m = CALCUNITSIZE(&font);
    for (const Item& item : items) {
        ItemViewSetup setup;
        setup.id = item.id;
        setup.font = font;
        setup.x = item.x;
        setup.y = item.y;
        setup.widthCells = item.width;
        setup.background = QColor(255, 255, 224);
        setup.labelColor = QColor(0, 0, 160);
        setup.dataColor = Qt::black;
        setup.underline = true;
        setup.label = tebo::sjis::lit(item.label);
        ItemView* view = ITVCREATE(card, setup);
        view->setData(tebo::sjis::lit(item.data));
        view->setItemCommand(item.command);
        // The signal carries the item's id, so the lambda needs nothing from the loop, whose
        // variables are gone by the time it runs.
        QObject::connect(view, &ItemView::notified, card, [status](int id, int code) {
            status->setText(QStringLiteral("VantleITVIEW %1: code %2").arg(id).arg(code));
        });
        QObject::connect(view, &ItemView::command, card, [status](int number) {
            status->setText(QStringLiteral("item command %1").arg(number));
        });
    }
    // Leaves a margin around the items: the widest one ends at cell 8 + 40 = 48 of 52, and the
    // lowest starts at 28 of 34.
    card->setMinimumSize(m.cellWidth * 52, m.quarterLine * 34);
    return card;
}

// The tab strip with two pages of the parent's own controls.
QWidget* tabArea(QWidget* parent, FlatText* status) {
    auto* area = new QWidget(parent);
    area->setMinimumSize(300, 110);
    // The strip covers the whole area, and the page controls are its siblings, not its children.
    // It must be created first, because Qt stacks later siblings above earlier ones and the
    // controls would otherwise lie beneath it.
    auto* strip =
        new TabStrip(QStringLiteral(" 現住所 | 勤務先 | その他 |"), area, TabStrip::kRaisedEdge);
    strip->setTabCursor(QCursor(Qt::PointingHandCursor));
    std::vector<std::vector<QWidget*>> pages(3);
    const QStringList texts = {QStringLiteral("郵便番号(&Z):"), QStringLiteral("会社名(&C):"),
                               QStringLiteral("備考(&R):")};
    for (int i = 0; i < 3; ++i) {
        auto* label = new QLabel(texts[i], area);
        auto* edit = new ArrowEdit(area);
        label->setBuddy(edit);
        pages[i] = {label, edit};
    }
    // Lays out all three pages on the same spot and shows only the current one. pages is captured
    // by value because the lambda outlives this function; the copy is taken here, so the loop
    // above must have filled it already.
    auto place = [area, strip, pages] {
        strip->setGeometry(area->rect());
        // Asked for after setGeometry(), since the page rectangle depends on the strip's size.
        const QRect page = TAGNOTEGETPAGERECT(*strip);
        for (size_t i = 0; i < pages.size(); ++i) {
            pages[i][0]->setGeometry(page.left() + 12, page.top() + 14, 100, 24);
            pages[i][1]->setGeometry(page.left() + 116, page.top() + 14, 160, 24);
            for (QWidget* w : pages[i]) w->setVisible(static_cast<int>(i) == strip->current());
        }
    };
    QObject::connect(strip, &TabStrip::notified, area, [place, strip, status](int code) {
        if (code == TabStrip::kChanged) place();
        status->setText(
            QStringLiteral("VantleTAGNOTE: code %1, tab %2").arg(code).arg(strip->current()));
    });
    // Waits for the event loop, because the area gets its real size from the dialog's layout only
    // after this function has returned. With --grab, the processEvents() loop in main() serves
    // this timer.
    QTimer::singleShot(0, area, place);
    return area;
}

// A bitmap with a red key drawn over a chequered background.
class TransparentSample : public QWidget {
  public:
    explicit TransparentSample(QWidget* parent) : QWidget(parent) { setFixedSize(96, 40); }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // Squares alternate by the parity of (x + y) / 8: at (8, 0) it is 1 and the square is
        // grey, at (8, 8) it is 2 and the square is white.
        for (int y = 0; y < height(); y += 8)
            for (int x = 0; x < width(); x += 8)
                p.fillRect(x, y, 8, 8, ((x + y) / 8) % 2 ? QColor(200, 200, 200) : Qt::white);
        // Drawn at (8, 8), the 80 x 24 bitmap ends at (88, 32) and leaves a border of one square
        // inside the 96 x 40 widget.
        QPixmap pixmap(80, 24);
        pixmap.fill(Qt::red);
        QPainter q(&pixmap);
        // Antialiasing stays off, its default, so the shapes have no blended edge pixels that
        // would differ from the red key and remain visible as a fringe.
        q.setBrush(QColor(40, 120, 40));
        q.setPen(Qt::NoPen);
        q.drawEllipse(4, 2, 20, 20);
        q.drawRect(30, 6, 44, 12);
        // The painter must let go of the pixmap before it is drawn from.
        q.end();
        DRAWTRANSPARENTBITMAP(p, pixmap, 8, 8, Qt::red);
    }
};

// Shows the chooser with show() and not exec(), so control stays here. The repeated event passes
// give it time to lay itself out and list the directory, which Qt reads in the background.
void grabChooser(QFileDialog& dialog, const QString& file) {
    dialog.resize(640, 420);
    dialog.show();
    QApplication::processEvents();
    for (int i = 0; i < 20; ++i) QApplication::processEvents();
    dialog.grab().save(file);
    dialog.hide();
}

}  // namespace

// Builds the dialog from the parts above, all reporting to one status field. It then either runs
// interactively or, with --grab, takes its pictures and ends without entering the event loop.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Substitutions and the application font are set before the first widget exists, because the
    // size hints used below depend on the font.
    tebo::ui::registerFontSubstitutions();
    QFont dialogFont(QStringLiteral("System"));
    dialogFont.setPixelSize(13);
    QApplication::setFont(dialogFont);

    QString grabFile;
    const QStringList args = app.arguments();
    const qsizetype at = args.indexOf(QStringLiteral("--grab"));
    // A --grab without a file name after it is ignored, and the dialog opens normally.
    if (at >= 0 && at + 1 < args.size()) grabFile = args[at + 1];

    QDialog dialog;
    dialog.setObjectName(QStringLiteral("controls_demo"));
    dialog.setWindowTitle(QStringLiteral("コントロールの見本"));
    auto* layout = new QVBoxLayout(&dialog);

    // Created first because the other parts capture it, but added to the layout last, so it
    // appears at the bottom.
    auto* status = new FlatText(&dialog, FlatText::kSunken);
    status->setText(QStringLiteral("ここに通知が出ます"));
    status->setMinimumHeight(status->sizeHint().height() + 4);

    // Logos in the three sizes.
    auto* logos = new QHBoxLayout;
    for (int h : {14, 20, 30}) {
        auto* logo = new Logo(&dialog);
        logo->setFixedSize(Logo::bitmap(Logo::bitmapForHeight(h)).width() + 8, h);
        logos->addWidget(logo);
    }
    logos->addStretch();
    logos->addWidget(new TransparentSample(&dialog));
    layout->addLayout(logos);

    // Flat text fields in their styles.
    auto* flats = new QHBoxLayout;
    struct Flat {
        int style;
        const char* text;
        bool enabled;
    };
    for (const Flat& f :
         {Flat{0, "Page:3/12", true}, Flat{FlatText::kCentered | FlatText::kSunken, "メモ", true},
          Flat{FlatText::kRight | FlatText::kRaised, "右寄せ", true},
          Flat{FlatText::kSunken, "使用不可", false}}) {
        auto* field = new FlatText(&dialog, f.style);
        field->setText(QString::fromUtf8(f.text));
        field->setEnabled(f.enabled);
        field->setMinimumSize(90, field->sizeHint().height() + 4);
        QObject::connect(field, &FlatText::notified, &dialog, [status](int code) {
            status->setText(QStringLiteral("VantleMSGBOX: code %1").arg(code));
        });
        flats->addWidget(field);
    }
    layout->addLayout(flats);

    // Starts one below the upper limit, so the end of the range, where kWrap matters, is reached
    // after a single step up. The second spin has no wrap style and moves in steps of 2.
    layout->addWidget(
        spinRow(&dialog, QStringLiteral("赤(&R):"), 254, 0, 255, 1, SpinButton::kWrap, status));
    layout->addWidget(spinRow(&dialog, QStringLiteral("サイズ(&S):"), 16, 0, 48, 2, 0, status));
    layout->addWidget(tabArea(&dialog, status));
    layout->addWidget(cardArea(&dialog, status));

    // The three choosers.
    auto* buttons = new QHBoxLayout;
    auto* file = new QPushButton(QStringLiteral("ファイル参照..."), &dialog);
    auto* wave = new QPushButton(QStringLiteral("サウンド参照..."), &dialog);
    auto* dir = new QPushButton(QStringLiteral("ディレクトリ参照..."), &dialog);
    QObject::connect(file, &QPushButton::clicked, &dialog, [&dialog, status] {
        FileRequest request;
        request.title = QStringLiteral("画像ファイル名の参照");
        // The filter is a flat list of caption and pattern pairs, each part closed by a bar; this
        // one has three pairs.
        request.filter =
            QStringLiteral("ビットマップ(*.BMP)|*.BMP|ＪＰＥＧ(*.JPG)|*.JPG|全てのファイル|*.*|");
        request.rememberFilterAs = QStringLiteral("demo");
        request.directory = QDir::homePath();
        if (FILESANSYO(&dialog, request))
            status->setText(request.fileName + QStringLiteral(" (%1)").arg(request.filterIndex));
    });
    QObject::connect(wave, &QPushButton::clicked, &dialog, [&dialog, status] {
        FileRequest request;
        request.title = QStringLiteral("サウンド設定 - 起動");
        if (WAVFILESANSYO(&dialog, request)) status->setText(request.fileName);
    });
    QObject::connect(dir, &QPushButton::clicked, &dialog, [&dialog, status] {
        // Serves both ways: it passes the starting directory in and holds the chosen one
        // afterwards, so it is shown only when the call returns true.
        QString directory = QDir::homePath();
        if (DIRSANSYO(&dialog, QStringLiteral("郵便番号辞書ファイルのディレクトリ"), directory))
            status->setText(directory);
    });
    buttons->addWidget(file);
    buttons->addWidget(wave);
    buttons->addWidget(dir);
    buttons->addStretch();
    layout->addLayout(buttons);
    layout->addWidget(status);

    if (grabFile.isEmpty()) {
        dialog.show();
        return app.exec();
    }

    dialog.show();
    // Lets pending layout and paint events and the tab area's zero timer run before the picture is
    // taken.
    for (int i = 0; i < 20; ++i) QApplication::processEvents();
    dialog.grab().save(grabFile);

    const QFileInfo out(grabFile);
    // completeBaseName() drops only the last extension: for out/demo.v2.png the base is
    // out/demo.v2, and the chooser picture becomes out/demo.v2-chooser.png. The extra pictures are
    // PNG whatever extension was given.
    const QString base = out.path() + QLatin1Char('/') + out.completeBaseName();
    {
        // Each chooser lives in its own block, so it is destroyed before the next one is built.
        QFileDialog chooser(&dialog);
        FileRequest request;
        request.title = QStringLiteral("画像ファイル名の参照");
        request.filter = QStringLiteral("ビットマップ(*.BMP)|*.BMP|全てのファイル|*.*|");
        request.directory = out.path();
        prepareFileDialog(chooser, ChooserKind::File, request);
        chooser.selectFile(grabFile);
        // Emitted by hand so that whatever listens for the current file reacts before the picture
        // is taken, as it would to a user's click. The file exists by now, having been saved
        // above.
        emit chooser.currentChanged(grabFile);
        grabChooser(chooser, base + QStringLiteral("-chooser.png"));
    }
    {
        QFileDialog chooser(&dialog);
        FileRequest request;
        request.title = waveChooserCaption();
        request.filter = waveFilterList();
        request.directory = out.path();
        prepareFileDialog(chooser, ChooserKind::WaveFile, request);
        grabChooser(chooser, base + QStringLiteral("-wave.png"));
    }
    {
        QFileDialog chooser(&dialog);
        prepareDirectoryDialog(chooser, directoryChooserCaption(), out.path());
        grabChooser(chooser, base + QStringLiteral("-dir.png"));
    }
    return 0;
}
