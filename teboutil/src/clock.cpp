// SPDX-License-Identifier: GPL-3.0-or-later
#include "teboutil/clock.h"

#include <sys/time.h>

#include <cstdio>
#include <ctime>
#include <mutex>
#include <utility>

#include "teboutil/fileio.h"

namespace tebo {
namespace {
std::mutex g_mutex;
std::optional<ClockReading> g_fixed;
}  // namespace

std::optional<ClockReading> setFixedClock(std::optional<ClockReading> reading) {
    std::lock_guard lock(g_mutex);
    return std::exchange(g_fixed, reading);
}

ClockReading now() {
    {
        std::lock_guard lock(g_mutex);
        if (g_fixed) return *g_fixed;
    }
    struct timeval tv {};
    gettimeofday(&tv, nullptr);
    std::tm local{};
    time_t t = tv.tv_sec;
    localtime_r(&t, &local);
    return readingOf(local, static_cast<uint16_t>(tv.tv_usec / 10000));
}

ClockReading readingOf(const std::tm& t, uint16_t hundredths) {
    ClockReading r;
    r.year = static_cast<uint16_t>(t.tm_year + 1900);
    r.month = static_cast<uint16_t>(t.tm_mon + 1);
    r.day = static_cast<uint16_t>(t.tm_mday);
    r.hour = static_cast<uint16_t>(t.tm_hour);
    r.minute = static_cast<uint16_t>(t.tm_min);
    r.second = static_cast<uint16_t>(t.tm_sec);
    r.hundredths = hundredths;
    return r;
}

std::string timeStamp(const ClockReading& r) {
    char text[32];
    std::snprintf(text, sizeof text, "%04u%02u%02u%02u%02u%02u%02u", r.year % 10000u,
                  r.month % 100u, r.day % 100u, r.hour % 100u, r.minute % 100u, r.second % 100u,
                  r.hundredths % 100u);
    return text;
}

}  // namespace tebo

int GETNOWDATE(uint16_t* year, uint16_t* month, uint16_t* day) {
    const auto r = tebo::now();
    *year = r.year;
    *month = r.month;
    *day = r.day;
    return GETNOWYOBI(r.year, r.month, r.day);
}

int GETNOWTIME(uint16_t* hour, uint16_t* minute, uint16_t* second) {
    const auto r = tebo::now();
    *hour = r.hour;
    *minute = r.minute;
    *second = r.second;
    return r.hundredths;
}

int GETNOWYOBI(uint16_t yearIn, uint16_t monthIn, uint16_t day) {
    int year = yearIn < 1900 ? yearIn + 1900 : yearIn;
    int month = monthIn;
    if (month < 3) {
        month += 12;
        year -= 1;
    }
    return ((13 * month + 8) / 5 + year / 4 - year / 100 + year / 400 + year + day) % 7;
}
