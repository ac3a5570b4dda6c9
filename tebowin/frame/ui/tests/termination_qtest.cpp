// SPDX-License-Identifier: GPL-3.0-or-later
// TEBOWIN ended by a termination signal, as the end of the desktop session ends it: the exit
// saves its state without the question, the program ends with 0 and its sockets are gone.
#include <QDir>
#include <QProcess>
#include <QtTest>

#include <signal.h>

#include "teboutil/profile.h"
#include "teboutil/sjis.h"
#include "testsupport/testsupport.h"
#include "testsupport/ui/qtest.h"

using namespace tebo;

class TerminationTest : public QObject {
    Q_OBJECT

  private slots:
    void terminationSignalsEndTheProgramCleanly() {
        for (const int sig : {SIGTERM, SIGHUP}) {
            test::ScratchDir root;
            const QString home = QString::fromStdString(root.path()) + "/home";
            const QString run = QString::fromStdString(root.path()) + "/run";
            QVERIFY(QDir().mkpath(run));
            QVERIFY(QFile::setPermissions(
                run, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
            QProcess program;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert("XDG_RUNTIME_DIR", run);
            env.insert("XDG_CONFIG_HOME", QString::fromStdString(root.path()) + "/config");
            env.insert("QT_QPA_PLATFORM", "offscreen");
            program.setProcessEnvironment(env);
            program.start(QString::fromStdString(test::buildProgram("TEBOWIN")),
                          {"--home", home, "/NoWave"});
            QVERIFY(program.waitForStarted());
            // Running once its sockets are there (the welcome of the new home is open then).
            QTRY_VERIFY_WITH_TIMEOUT(QDir(run).entryList(QDir::System | QDir::Files).size() >= 2,
                                     10000);
            ::kill(static_cast<pid_t>(program.processId()), sig);
            QVERIFY(program.waitForFinished(10000));
            QCOMPARE(program.exitStatus(), QProcess::NormalExit);
            QCOMPARE(program.exitCode(), 0);
            QCOMPARE(QDir(run).entryList(QDir::System | QDir::Files), QStringList());
            const std::string ini = home.toStdString() + "/TEBOWIN.INI";
            QVERIFY(profile::hasKey(ini, sjis::lit("通常表示"), sjis::lit("ウィンドウ")));
            QCOMPARE(profile::readInt(ini, sjis::lit("通常表示"),
                                      sjis::lit("コントロールバーの使用"), -1),
                     1);
        }
    }
};

TEBO_QTEST(TerminationTest)
#include "termination_qtest.moc"
