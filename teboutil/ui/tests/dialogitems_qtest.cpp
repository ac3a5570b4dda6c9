// SPDX-License-Identifier: GPL-3.0-or-later
// Transfer between controls and fixed-width cp932 fields, and the texts set from the program's
// strings and version keys.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include <string>

#include "teboutil/sjis.h"
#include "teboutil/ui/dialogitems.h"
#include "teboutil/ui/messagebox.h"
#include "teboutil/versioninfo.h"
#include "testsupport/ui/qtest.h"

TEBO_VERSION_INFO("TEBO/Item テスト", "2.0", "(C) テスト");

using tebo::sjis::lit;

class DialogItemsTest : public QObject {
    Q_OBJECT
  private slots:
    void getBuff_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("field");  // the 4 bytes, then the untouched guard byte
        QTest::addColumn<int>("length");
        QTest::newRow("fills the field, no terminator") << "ABCD" << QByteArray("ABCD#", 5) << 4;
        QTest::newRow("short text, zero padded") << "AB" << QByteArray("AB\0\0#", 5) << 2;
        QTest::newRow("longer text cut") << "ABCDE" << QByteArray("ABCD#", 5) << 4;
        QTest::newRow("double-byte character not cut") << "ABC日" << QByteArray("ABC\0#", 5) << 3;
        QTest::newRow("double-byte characters whole")
            << "日本" << QByteArray(lit("日本").c_str(), 4).append('#') << 4;
        QTest::newRow("wave dash has a cp932 form")
            << QString::fromUtf8("A\u301C") << QByteArray("A\x81\x60\0#", 5) << 3;
        QTest::newRow("empty") << "" << QByteArray("\0\0\0\0#", 5) << 0;
    }
    void getBuff() {
        QFETCH(QString, text);
        QFETCH(QByteArray, field);
        QFETCH(int, length);
        QLineEdit edit(text);
        char buffer[5];
        std::memset(buffer, '#', sizeof buffer);
        QCOMPARE(GETDLGITEMBUFF(&edit, buffer, 4), length);
        QCOMPARE(QByteArray(buffer, 5), field);
    }

    void getBuffRefusesTextWithoutCp932Form() {
        QLineEdit edit(QString::fromUtf8("A\xF0\x9F\x98\x80"));
        char buffer[4] = {'k', 'e', 'e', 'p'};
        QString bad;
        QCOMPARE(GETDLGITEMBUFF(&edit, buffer, 4, &bad), tebo::ui::kNoCp932Form);
        QCOMPARE(QByteArray(buffer, 4), QByteArray("keep"));
        QCOMPARE(bad, QString::fromUtf8("\xF0\x9F\x98\x80"));
        QVERIFY(tebo::ui::unusableCharacterMessage(bad).contains(bad));
    }

    void getBuffKeepsTheBytesOfAnUnchangedText() {
        char field[6] = {'\xED', '\x40', '\x87', '\x90', 'a', '\0'};  // two codes of two characters
        QLineEdit edit;
        QCOMPARE(SETDLGITEMBUFF(&edit, field, 6), 5);
        QCOMPARE(GETDLGITEMBUFF(&edit, field, 6), 5);
        QCOMPARE(QByteArray(field, 6), QByteArray("\xED\x40\x87\x90"
                                                  "a\0",
                                                  6));
        edit.setText(edit.text() + "b");
        QCOMPARE(GETDLGITEMBUFF(&edit, field, 6), 6);
        QCOMPARE(QByteArray(field, 6), QByteArray("\xFA\x5C\x81\xE0"
                                                  "ab",
                                                  6));
    }

    void setBuff() {
        QLineEdit edit;
        const std::string full = lit("日本") + "XY";  // a 4-byte field followed by other bytes
        QCOMPARE(SETDLGITEMBUFF(&edit, full.data(), 4), 4);
        QCOMPARE(edit.text(), QString("日本"));
        QCOMPARE(SETDLGITEMBUFF(&edit, "AB\0\0", 4), 2);
        QCOMPARE(edit.text(), QString("AB"));

        // The same transfer works on the other text controls.
        QPlainTextEdit plain;
        QLabel label;
        QComboBox combo;
        combo.setEditable(true);
        for (QWidget* w : std::initializer_list<QWidget*>{&plain, &label, &combo}) {
            QCOMPARE(SETDLGITEMBUFF(w, "abc", 3), 3);
            char back[3];
            QCOMPARE(GETDLGITEMBUFF(w, back, 3), 3);
            QCOMPARE(QByteArray(back, 3), QByteArray("abc"));
        }
        QWidget plainWidget;
        QCOMPARE(SETDLGITEMBUFF(&plainWidget, "abc", 3), 0);
    }

    void loadString() {
        QLabel label("before");
        tebo::ui::stringTable().add(1201, "登録");
        tebo::ui::stringTable().add(1202, "");
        QCOMPARE(LOADSTRINGTODLGITEMTEXT(&label, 1202), 0);
        QCOMPARE(LOADSTRINGTODLGITEMTEXT(&label, 1299), 0);
        QCOMPARE(label.text(), QString("before"));
        QCOMPARE(LOADSTRINGTODLGITEMTEXT(&label, 1201), 4);
        QCOMPARE(label.text(), QString("登録"));
    }

    void versionBoxTexts() {
        QLabel version, copyright;
        QCOMPARE(SETVERSIONBOXTEXT(&version), int(lit("TEBO/Item テスト  Version 2.0").size()));
        QCOMPARE(version.text(), QString("TEBO/Item テスト  Version 2.0"));
        QVERIFY(SETCOPYRIGHTBOXTEXT(&copyright) > 0);
        QCOMPARE(copyright.text(), QString("(C) テスト"));
    }
};

TEBO_QTEST(DialogItemsTest)
#include "dialogitems_qtest.moc"
