// SPDX-License-Identifier: GPL-3.0-or-later
#include "zipcheck.h"

#include <QApplication>
#include <QProgressDialog>

#include "card/ui/checkdialog.h"
#include "teboutil/controls/choosers.h"
#include "teboutil/ui/messages.h"
#include "tebozip/jigyosyo.h"
#include "tebozip/ui/zipdialogs.h"

namespace tebo::zip {
namespace {

QString caption() { return QString::fromUtf8(kProgramTitle); }

}  // namespace

void importBusinessList(QWidget* owner, const std::string& dictionaryPath, const QString& csvPath) {
    const QString question =
        QStringLiteral(
            "郵便番号辞書「%1」に、「%2」の事業所の個別番号を読み込みます。\n"
            "前に読み込んだ事業所の番号は置き換えられ、ほかのデータはそのまま残ります。\n"
            "よろしいですか？")
            .arg(QString::fromStdString(dictionaryPath), csvPath);
    if (ui::messages().ask(owner, question, caption(), ui::Buttons::YesNo, ui::Icon::Question) !=
        ui::kYes)
        return;
    QProgressDialog progress(QStringLiteral("事業所の郵便番号データを読み込んでいます..."),
                             QStringLiteral("ｷｬﾝｾﾙ"), 0, 1000, owner);
    progress.setWindowTitle(caption());
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(300);
    int64_t entries = 0;
    std::string error;
    const JigyosyoOutcome outcome = importJigyosyo(
        csvPath.toStdString(), dictionaryPath,
        [&](uint64_t done, uint64_t total) {
            progress.setValue(total ? static_cast<int>(done * 1000 / total) : 0);
            QApplication::processEvents();
            return !progress.wasCanceled();
        },
        &entries, &error);
    progress.reset();
    if (outcome == JigyosyoOutcome::Failed)
        ui::messages().warn(owner, QString::fromStdString(error), caption());
    if (outcome == JigyosyoOutcome::Done)
        ui::messages().inform(
            owner, QStringLiteral("郵便番号辞書に事業所の番号%1件を読み込みました。").arg(entries),
            caption());
}

void ZipManager::checkAddressBook() {
    controls::FileRequest request;
    request.title = QStringLiteral("点検するデータファイル");
    request.filter = QStringLiteral("ﾃﾞｰﾀﾌｧｲﾙ(*.DAT)|*.DAT;*.dat|全てのﾌｧｲﾙ(*.*)|*.*|");
    request.mustExist = true;
    if (!controls::FILESANSYO(this, request)) return;
    (void)output::RunPostalCheck(this, settingsFile(), request.fileName.toStdString(),
                                 m_session.dictionaryPath);
}

}  // namespace tebo::zip
