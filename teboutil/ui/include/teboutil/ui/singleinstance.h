// SPDX-License-Identifier: GPL-3.0-or-later
// One running copy per program and user: the first start listens on a per-user local socket
// named after the program; a later start asks it to come to the front and ends.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

class QLocalServer;

namespace tebo::ui {

class SingleInstance : public QObject {
    Q_OBJECT
  public:
    // programName: "TEBOWIN", "TEBOPRN", ... (the socket name adds the user id).
    explicit SingleInstance(const QString& programName, QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this is the first copy: it now answers later starts. False when another copy
    // runs; it was asked to come to the front, and this one should end.
    [[nodiscard]] bool start();

    // The window a later start brings to the front (restored when minimised, with its active
    // dialog above it).
    void setMainWindow(QWidget* window) { m_window = window; }
    bool isListening() const;

    // The per-user socket name of a program.
    static QString serverName(const QString& programName);

  signals:
    // A later start asked to come to the front (after the main window was raised).
    void activationRequested();

  private:
    void answer();
    void activate();

    QString m_name;
    QLocalServer* m_server = nullptr;
    QPointer<QWidget> m_window;
};

}  // namespace tebo::ui

// 0 when no copy of the program runs; otherwise 1, and with activate the running copy is
// asked to come to the front.
int APPCHECKDOUBLEEXEC(const QString& programName, bool activate);
