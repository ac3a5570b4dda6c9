// SPDX-License-Identifier: GPL-3.0-or-later
// Qt's own texts come in Japanese.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "teboutil/ui/translations.h"

TEST(Translations, QtTextsAreJapanese) {
    int argc = 1;
    char name[] = "translations_test";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    ASSERT_TRUE(tebo::ui::installQtJapanese(app));
    // The label of the file dialogs' type list, as Qt's own dialog shows it.
    EXPECT_NE(QCoreApplication::translate("QFileDialog", "Files of type:"),
              QStringLiteral("Files of type:"));
}
