// SPDX-License-Identifier: GPL-3.0-or-later
// The kept input-method modes reach a field as input hints: Latin input for alphanumeric modes
// and while the input method is closed.
#include <QLineEdit>
#include <QTest>

#include "teboutil/ui/inputmethod.h"
#include "testsupport/ui/qtest.h"

using namespace tebo::ui;

class InputMethodTest : public QObject {
    Q_OBJECT
  private slots:
    void modesBecomeHints() {
        QLineEdit field;
        auto prefersLatin = [&] { return field.inputMethodHints().testFlag(Qt::ImhPreferLatin); };
        // The desktop starts closed, in full-width hiragana with romaji.
        QCOMPARE(IME_KAISI(&field), 1);
        QVERIFY(!keptInputState().open);
        QVERIFY(!prefersLatin());
        IME_SETMODE(&field, IME_MODE_ALPHANUMERIC | IME_MODE_SBCSCHAR);
        QCOMPARE(IME_GETMODE(&field), IME_MODE_ALPHANUMERIC | IME_MODE_SBCSCHAR | IME_MODE_ROMAN);
        QVERIFY(prefersLatin());
        IME_SETMODE(&field, IME_MODE_HIRAGANA | IME_MODE_DBCSCHAR);
        QVERIFY(!prefersLatin());
        IME_OWARI(&field);  // closed again
        QVERIFY(prefersLatin());
        QCOMPARE(IME_GETMODE(&field), IME_MODE_HIRAGANA | IME_MODE_DBCSCHAR | IME_MODE_ROMAN);
    }
};

TEBO_QTEST(InputMethodTest)
#include "inputmethod_qtest.moc"
