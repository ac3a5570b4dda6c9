// SPDX-License-Identifier: GPL-3.0-or-later
#include "teboutil/ui/dialog.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QShortcut>

#include "teboutil/ui/fonts.h"

namespace tebo::ui {
namespace {

std::function<void(int)>& helpHandler() {
    static std::function<void(int)> handler;
    return handler;
}

}  // namespace

void setHelpHandler(std::function<void(int context)> handler) {
    helpHandler() = std::move(handler);
}

bool showHelp(int context) {
    if (!helpHandler()) return false;
    helpHandler()(context);
    return true;
}

SuiteDialog::SuiteDialog(QWidget* parent, const QString& resourceName,
                         const std::string& settingsFile, int helpContext)
    : QDialog(parent), m_settingsFile(settingsFile), m_helpContext(helpContext) {
    setObjectName(resourceName);
    setFont(dialogFont(settingsFile));
    // F1 anywhere in the dialog, also while a child control has the focus.
    auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    f1->setContext(Qt::WindowShortcut);
    connect(f1, &QShortcut::activated, this, &SuiteDialog::help);
}

int SuiteDialog::exec() {
    if (parentWidget() && windowModality() == Qt::NonModal) setWindowModality(Qt::WindowModal);
    return QDialog::exec();
}

void SuiteDialog::keyPressEvent(QKeyEvent* event) {
    // As in the old dialogs, a button's underlined letter works without Alt; keys reach here
    // only when the control with the focus does not take them (edits and lists do).
    const QString key = event->text().toUpper();
    if ((event->modifiers() & ~Qt::ShiftModifier) == Qt::NoModifier && key.size() == 1 &&
        key.at(0).isLetterOrNumber()) {
        for (QAbstractButton* button : findChildren<QAbstractButton*>()) {
            if (!button->isVisible() || !button->isEnabled()) continue;
            const QString text = button->text();
            const qsizetype amp = text.indexOf(QLatin1Char('&'));
            if (amp >= 0 && amp + 1 < text.size() && text.at(amp + 1).toUpper() == key.at(0)) {
                button->setFocus(Qt::ShortcutFocusReason);
                button->click();
                return;
            }
        }
    }
    QDialog::keyPressEvent(event);
}

void SuiteDialog::help() {
    emit helpRequested(m_helpContext);
    showHelp(m_helpContext);
}

}  // namespace tebo::ui
