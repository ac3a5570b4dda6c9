// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogparts.h"

#include <QLabel>
#include <QPushButton>
#include <QStyle>

#include "base/settings.h"

namespace tebo::store::parts {

// Small factory functions create the labels and buttons of the dialogs, owned by the parent widget
// passed in and given their control number as object name, while the remaining helpers work out
// widths, paths and date text.
QPushButton* button(QWidget* parent, const QString& text, int number) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::number(number));
    // Qt makes buttons in a dialog auto-default, which would let the default move with the focus;
    // with this off it stays where setDefault() puts it.
    b->setAutoDefault(false);
    return b;
}

QLabel* valueText(QWidget* parent, int cells, int number) {
    auto* l = new QLabel(parent);
    l->setObjectName(QString::number(number));
    l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    l->setMinimumWidth(cellsWidth(parent, cells) + 8);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

QLabel* exclamationIcon(QWidget* parent) {
    auto* icon = new QLabel(parent);
    icon->setObjectName("1620");
    const int size = parent->style()->pixelMetric(QStyle::PM_MessageBoxIconSize);
    icon->setPixmap(parent->style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(size, size));
    icon->setAlignment(Qt::AlignTop);
    return icon;
}

QLabel* text(QWidget* parent, const QString& text, int number) {
    auto* l = new QLabel(text, parent);
    // Zero, the default argument, leaves the label without an object name.
    if (number) l->setObjectName(QString::number(number));
    return l;
}

// Halves are rounded up to whole double-byte characters: 20 cells measure 10 of them, and 5 cells
// measure 3, the width of 6.
int cellsWidth(const QWidget* widget, int cells) {
    // A double-byte character takes two cells; the ideographic space measures them best.
    return widget->fontMetrics().horizontalAdvance(QString((cells + 1) / 2, QChar(0x3000)));
}

std::string settingsOf(const std::string& home) { return base::settingsFile(home); }

QString dateTimeText(int year, int month, int day, int hour, int minute, int second) {
    // The year is padded with spaces and the other parts with zeros, so month 3 prints as 03.
    // Values are not range-checked.
    return QString::asprintf("%4d.%02d.%02d %02d:%02d:%02d", year, month, day, hour, minute,
                             second);
}

}  // namespace tebo::store::parts
