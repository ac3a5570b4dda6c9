// SPDX-License-Identifier: GPL-3.0-or-later
// A small Hayes modem on a pseudo-terminal for the dial tests: the program opens its device
// like a serial port. It keeps every byte it receives and, per line that starts with "AT",
// answers "OK", answers nothing, or closes its end after the first such line.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

namespace tebo::test {

class FakeModem {
  public:
    enum class Behaviour { AnswerOk, Silent, CloseEarly };

    explicit FakeModem(Behaviour behaviour) : m_behaviour(behaviour) {
        m_master = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0)
            throw std::runtime_error("no pseudo-terminal");
        // Not inherited by the programs a test runs, or closing here would not hang them up.
        ::fcntl(m_master, F_SETFD, FD_CLOEXEC);
        m_device = ::ptsname(m_master);
        // Held open so the terminal is not hung up between the program's openings.
        m_slave = ::open(m_device.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        // Raw as a serial line: what the port finds and restores when it closes, so the
        // terminal never echoes the modem's answers back to it.
        termios raw{};
        if (m_slave < 0 || ::tcgetattr(m_slave, &raw) != 0) throw std::runtime_error("no terminal");
        ::cfmakeraw(&raw);
        ::tcsetattr(m_slave, TCSANOW, &raw);
        m_thread = std::thread([this] { run(); });
    }
    ~FakeModem() {
        m_stop = true;
        m_thread.join();
        if (m_master >= 0) ::close(m_master);
        if (m_slave >= 0) ::close(m_slave);
    }
    FakeModem(const FakeModem&) = delete;
    FakeModem& operator=(const FakeModem&) = delete;

    const std::string& device() const { return m_device; }

    std::string received() const {
        std::lock_guard lock(m_mutex);
        return m_received;
    }
    // Waits until the bytes received are exactly bytes (up to timeoutMs); answers them.
    std::string waitFor(const std::string& bytes, int timeoutMs = 3000) const {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (received() != bytes && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return received();
    }

  private:
    void run() {
        std::string line;
        while (!m_stop) {
            pollfd p{m_master, POLLIN, 0};
            if (::poll(&p, 1, 10) <= 0 || !(p.revents & POLLIN)) continue;
            char buffer[256];
            const ssize_t n = ::read(m_master, buffer, sizeof buffer);
            if (n <= 0) continue;
            {
                std::lock_guard lock(m_mutex);
                m_received.append(buffer, static_cast<size_t>(n));
            }
            for (ssize_t i = 0; i < n; ++i) {
                if (buffer[i] != '\r') {
                    if (buffer[i] != '\n') line += buffer[i];
                    continue;
                }
                if (line.rfind("AT", 0) == 0) answer();
                line.clear();
                if (m_master < 0) return;
            }
        }
    }
    void answer() {
        switch (m_behaviour) {
            case Behaviour::AnswerOk: {
                const std::string ok = "\r\nOK\r\n";
                if (::write(m_master, ok.data(), ok.size()) != static_cast<ssize_t>(ok.size()))
                    throw std::runtime_error("the modem could not answer");
                break;
            }
            case Behaviour::Silent:
                break;
            case Behaviour::CloseEarly:
                // Both ends of the modem go: the program's side is hung up.
                ::close(m_master);
                ::close(m_slave);
                m_master = m_slave = -1;
                break;
        }
    }

    Behaviour m_behaviour;
    int m_master = -1;
    int m_slave = -1;
    std::string m_device;
    mutable std::mutex m_mutex;
    std::string m_received;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

}  // namespace tebo::test
