// SPDX-License-Identifier: GPL-3.0-or-later
// A dial on a serial port: opening the device (with the message of what failed), writing the
// dial command, the modem's answers line by line as the port reports them ready to read, and
// the hang-up. The dial boxes and `tebo dial` both dial through it.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QSerialPort>

#include <functional>
#include <optional>
#include <string>

#include "phone/dial.h"

namespace tebo::phone {

class Modem : public QObject {
    Q_OBJECT
  public:
    explicit Modem(QObject* parent = nullptr);
    ~Modem() override;

    // Opens the device for reading and writing, with the line settings the port keeps;
    // nullopt when it is open, else what failed.
    std::optional<PortError> open(const std::string& device);
    bool isOpen() const { return m_port.isOpen(); }
    // Empties both queues.
    void flush();
    // Writes the bytes, waiting up to a second for them to leave; answers how many were
    // written (0 on failure).
    qint64 send(const QByteArray& bytes);
    void close();

  signals:
    // A line the modem answered, without its line end; empty lines are skipped.
    void answered(const QByteArray& line);
    // The answer could not be read (the port failed or went away); reported once per opening.
    void readFailed();

  private:
    void readAnswers();
    void portFailed(QSerialPort::SerialPortError error);

    QSerialPort m_port;
    QByteArray m_pending;  // the bytes after the last line end
    bool m_failed = false;
};

// The dial: opens the device, writes the command and, when at least one byte was written,
// runs whileOpen (the box that asks the user to pick up the handset, or the tool's wait)
// before the hang-up; then closes the port. The modem's answers reach the modem's signals
// while whileOpen runs.
struct DialOutcome {
    std::optional<PortError> portError;  // the port could not be opened: nothing was sent
    qint64 written = 0;                  // bytes of the dial command written
    bool hungUp = false;                 // the hang-up was written whole
};
DialOutcome dialOn(Modem& modem, const std::string& device, const std::string& command,
                   const std::function<void()>& whileOpen);

}  // namespace tebo::phone
