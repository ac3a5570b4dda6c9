// SPDX-License-Identifier: GPL-3.0-or-later
// Small pieces the store's dialogs are built from.
#pragma once

#include <QString>

#include <string>

class QLabel;
class QPushButton;
class QWidget;

namespace tebo::store::parts {

// A push button named by its control number, never the default unless made so.
QPushButton* button(QWidget* parent, const QString& text, int number);
// A sunken text as wide as cells byte cells of the widget's font.
QLabel* valueText(QWidget* parent, int cells, int number);
// The message-box icon of the style: exclamation or information.
QLabel* exclamationIcon(QWidget* parent);
// A label named by its control number.
QLabel* text(QWidget* parent, const QString& text, int number = 0);
// The width of cells half-width cells in the widget's font.
int cellsWidth(const QWidget* widget, int cells);
// The settings file of home, whose "DialogEnv" the dialogs are built in.
std::string settingsOf(const std::string& home);
// "%4d.%02d.%02d %02d:%02d:%02d"
QString dateTimeText(int year, int month, int day, int hour, int minute, int second);

}  // namespace tebo::store::parts
