// SPDX-License-Identifier: GPL-3.0-or-later
#include "formparts.h"

#include <QWidget>

#include <algorithm>

#include "store/record.h"
#include "teboutil/sjis.h"
#include "teboutil/ui/fonts.h"

namespace tebo::card::detail {

void place(QWidget* dialog, QWidget* control, int x, int y, int width, int height) {
    control->setGeometry(ui::dialogUnitsToPixels(dialog->font(), QRect(x, y, width, height)));
}

QSize dialogSize(QWidget* dialog, int width, int height) {
    return ui::dialogUnitsToPixels(dialog->font(), QRect(0, 0, width, height)).size();
}

int cp932Length(const QString& text) {
    int length = 0;
    for (const uint c : text.toUcs4()) {
        const QString one = QString::fromUcs4(reinterpret_cast<const char32_t*>(&c), 1);
        const std::optional<std::string> bytes = sjis::fromQString(one);
        length += bytes ? static_cast<int>(bytes->size()) : 2;
    }
    return length;
}

ByteLimit::ByteLimit(int bytes, bool capitals, QObject* parent)
    : QValidator(parent), m_bytes(bytes), m_allowed(bytes), m_capitals(capitals) {}

void ByteLimit::allowStored(const QString& stored) {
    m_allowed = std::max(m_bytes, cp932Length(stored));
}

QValidator::State ByteLimit::validate(QString& input, int& pos) const {
    if (m_capitals) {
        for (QChar& c : input)
            if (c >= QLatin1Char('a') && c <= QLatin1Char('z')) c = c.toUpper();
    }
    if (cp932Length(input) <= m_allowed) return Acceptable;
    if (m_telephone) {
        const auto dropped = [](const QString& text) {
            const std::string bytes = sjis::fromQString(text).value_or(std::string());
            return sjis::toQString(store::fitTelephone(bytes, 0));
        };
        const QString digits = dropped(input);
        if (sjis::fromQString(input) && cp932Length(digits) <= m_allowed) {
            pos = static_cast<int>(dropped(input.left(pos)).size());
            input = digits;
            return Acceptable;
        }
    }
    if (m_refused) m_refused(m_allowed);
    return Invalid;
}

}  // namespace tebo::card::detail
