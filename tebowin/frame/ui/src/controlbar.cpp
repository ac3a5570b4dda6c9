// SPDX-License-Identifier: GPL-3.0-or-later
// The control bar's status fields.
#include "frame/ui/controlbar.h"

#include <QPainter>
#include <QPalette>

#include <cstdio>

#include "teboutil/clock.h"
#include "teboutil/controls/flattext.h"
#include "teboutil/ui/fonts.h"

namespace tebo::frame {

namespace {

// The bar's template, in dialog units: 264 x 32, the fields on one row at y 20, 10 high.
constexpr int kBarHeight = 32;
constexpr int kFieldTop = 20;
constexpr int kFieldHeight = 10;
constexpr int kPageLeft = 14, kPageWidth = 60;
constexpr int kMemoLeft = 76, kMemoWidth = 20;
constexpr int kMessageLeft = 98, kRightMargin = 2;

}  // namespace

ControlBar::ControlBar(const QFont& font, QWidget* parent) : QWidget(parent), m_clearTimer(this) {
    setObjectName("DLG_CTLBAR");
    setFont(font);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
    m_page = new controls::FlatText(this, controls::FlatText::kSunken);
    m_memo =
        new controls::FlatText(this, controls::FlatText::kSunken | controls::FlatText::kCentered);
    m_message = new controls::FlatText(this, controls::FlatText::kSunken);
    m_page->setObjectName("1250");
    m_memo->setObjectName("1486");
    m_message->setObjectName("1253");
    for (controls::FlatText* f : {m_page, m_memo, m_message}) {
        connect(f, &controls::FlatText::notified, this, [this](int code) {
            if (code == controls::FlatText::kRightDown) showNow();
        });
    }
    m_clearTimer.setInterval(kClearIntervalMs);
    connect(&m_clearTimer, &QTimer::timeout, this, [this] { setMessage(QString()); });
    m_clearTimer.start();
    placeFields();
}

void ControlBar::setPageText(const QString& text) { m_page->setText(text); }
void ControlBar::setMemoText(const QString& text) { m_memo->setText(text); }

void ControlBar::setMessage(const QString& text) {
    if (m_message->text() != text) m_message->setText(text);
}

QString ControlBar::pageText() const { return m_page->text(); }
QString ControlBar::memoText() const { return m_memo->text(); }
QString ControlBar::message() const { return m_message->text(); }

controls::FlatText* ControlBar::field(Field which) const {
    switch (which) {
        case kPageField:
            return m_page;
        case kMemoField:
            return m_memo;
        case kMessageField:
            return m_message;
    }
    return nullptr;
}

QSize ControlBar::sizeHint() const {
    const QRect r = ui::dialogUnitsToPixels(font(), QRect(0, 0, 264, kBarHeight));
    return r.size();
}

void ControlBar::resizeEvent(QResizeEvent*) { placeFields(); }

void ControlBar::placeFields() {
    const QFont f = font();
    auto du = [&f](int x, int y, int w, int h) {
        return ui::dialogUnitsToPixels(f, QRect(x, y, w, h));
    };
    m_page->setGeometry(du(kPageLeft, kFieldTop, kPageWidth, kFieldHeight));
    m_memo->setGeometry(du(kMemoLeft, kFieldTop, kMemoWidth, kFieldHeight));
    // The message field reaches to the right edge less two dialog units.
    QRect message = du(kMessageLeft, kFieldTop, 164, kFieldHeight);
    const int right = width() - du(0, 0, kRightMargin, 0).width();
    message.setRight(std::max(message.left() + 1, right - 1));
    m_message->setGeometry(message);
}

void ControlBar::paintEvent(QPaintEvent*) {
    // Two lines along the top edge: button text colour, and the highlight one pixel lower.
    QPainter p(this);
    p.setPen(palette().color(QPalette::ButtonText));
    p.drawLine(0, 0, width(), 0);
    p.setPen(palette().color(QPalette::Light));
    p.drawLine(0, 1, width(), 1);
}

void ControlBar::showNow() {
    const ClockReading t = now();
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%4d年%2d月%2d日  %2d時%2d分", t.year, t.month, t.day,
                  t.hour, t.minute);
    setMessage(QString::fromUtf8(buffer));
}

}  // namespace tebo::frame
