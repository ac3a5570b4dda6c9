// SPDX-License-Identifier: GPL-3.0-or-later
#include "phone/modem.h"

#include <unistd.h>

#include <algorithm>

namespace tebo::phone {

namespace {

constexpr int kReadChunk = 80;
constexpr int kWriteWaitMs = 1000;

// What the port's error means to the user. A device that cannot be opened for lack of
// permission and one another program holds both report PermissionError, so the device's
// access rights tell them apart.
PortError errorOf(QSerialPort::SerialPortError error, const std::string& device) {
    switch (error) {
        case QSerialPort::DeviceNotFoundError:
            return PortError::InvalidName;
        case QSerialPort::PermissionError:
            return ::access(device.c_str(), R_OK | W_OK) == 0 ? PortError::InUse
                                                              : PortError::CannotOpen;
        case QSerialPort::OpenError:
            return PortError::InUse;
        case QSerialPort::UnsupportedOperationError:
            return PortError::CannotOpen;
        case QSerialPort::ResourceError:
            return PortError::Hardware;
        default:
            return PortError::Undefined;
    }
}

}  // namespace

Modem::Modem(QObject* parent) : QObject(parent) {
    m_port.setReadBufferSize(1024);
    connect(&m_port, &QSerialPort::readyRead, this, &Modem::readAnswers);
    connect(&m_port, &QSerialPort::errorOccurred, this, &Modem::portFailed);
}

Modem::~Modem() { close(); }

std::optional<PortError> Modem::open(const std::string& device) {
    if (m_port.isOpen()) return PortError::InUse;
    m_failed = false;
    m_pending.clear();
    m_port.setPortName(QString::fromStdString(device));
    if (!m_port.open(QIODevice::ReadWrite)) return errorOf(m_port.error(), device);
    return std::nullopt;
}

void Modem::flush() {
    if (m_port.isOpen()) m_port.clear(QSerialPort::AllDirections);
}

qint64 Modem::send(const QByteArray& bytes) {
    if (!m_port.isOpen()) return 0;
    const qint64 written = m_port.write(bytes);
    if (written <= 0) return 0;
    // The bytes leave from the event loop; wait for them so the hang-up follows a dial that
    // has gone out, and a port that closes next loses nothing.
    while (m_port.bytesToWrite() > 0)
        if (!m_port.waitForBytesWritten(kWriteWaitMs)) break;
    return written - m_port.bytesToWrite();
}

void Modem::close() {
    if (m_port.isOpen()) m_port.close();
    m_pending.clear();
}

void Modem::readAnswers() {
    while (m_port.bytesAvailable() > 0) {
        const QByteArray chunk = m_port.read(kReadChunk);
        if (chunk.isEmpty()) break;
        m_pending += chunk;
    }
    // A line ends at CR or LF; a modem ends its answers with CR LF and may echo the command.
    for (;;) {
        const auto end = std::find_if(m_pending.begin(), m_pending.end(),
                                      [](char c) { return c == '\r' || c == '\n'; });
        if (end == m_pending.end()) break;
        const QByteArray line(m_pending.constData(), end - m_pending.begin());
        m_pending.remove(0, line.size() + 1);
        if (!line.isEmpty()) emit answered(line);
    }
}

void Modem::portFailed(QSerialPort::SerialPortError error) {
    if (error == QSerialPort::NoError || !m_port.isOpen()) return;
    if (error == QSerialPort::ReadError || error == QSerialPort::ResourceError) {
        if (!m_failed) {
            m_failed = true;
            emit readFailed();
        }
        // A port that went away keeps reporting; nothing more can be read from it.
        if (error == QSerialPort::ResourceError) m_port.close();
    }
}

DialOutcome dialOn(Modem& modem, const std::string& device, const std::string& command,
                   const std::function<void()>& whileOpen) {
    DialOutcome outcome;
    outcome.portError = modem.open(device);
    if (outcome.portError) return outcome;
    modem.flush();
    outcome.written = modem.send(QByteArray::fromStdString(command));
    if (outcome.written > 0) {
        if (whileOpen) whileOpen();
        const QByteArray hangUp(kHangUp.data(), static_cast<qsizetype>(kHangUp.size()));
        outcome.hungUp = modem.send(hangUp) == hangUp.size();
    }
    modem.close();
    return outcome;
}

}  // namespace tebo::phone
