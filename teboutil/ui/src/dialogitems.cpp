// SPDX-License-Identifier: GPL-3.0-or-later
#include "teboutil/ui/dialogitems.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <cstring>
#include <string>

#include "teboutil/sjis.h"
#include "teboutil/ui/messagebox.h"
#include "teboutil/versioninfo.h"

namespace tebo::ui {

QString controlText(const QWidget* control) {
    if (auto* e = qobject_cast<const QLineEdit*>(control)) return e->text();
    if (auto* e = qobject_cast<const QPlainTextEdit*>(control)) return e->toPlainText();
    if (auto* e = qobject_cast<const QTextEdit*>(control)) return e->toPlainText();
    if (auto* c = qobject_cast<const QComboBox*>(control)) return c->currentText();
    if (auto* l = qobject_cast<const QLabel*>(control)) return l->text();
    if (auto* b = qobject_cast<const QAbstractButton*>(control)) return b->text();
    if (auto* g = qobject_cast<const QGroupBox*>(control)) return g->title();
    return {};
}

bool setControlText(QWidget* control, const QString& text) {
    if (auto* e = qobject_cast<QLineEdit*>(control)) {
        e->setText(text);
    } else if (auto* e = qobject_cast<QPlainTextEdit*>(control)) {
        e->setPlainText(text);
    } else if (auto* e = qobject_cast<QTextEdit*>(control)) {
        e->setPlainText(text);
    } else if (auto* c = qobject_cast<QComboBox*>(control)) {
        if (c->isEditable()) {
            c->setEditText(text);
        } else {
            c->setCurrentIndex(c->findText(text));
        }
    } else if (auto* l = qobject_cast<QLabel*>(control)) {
        l->setText(text);
    } else if (auto* b = qobject_cast<QAbstractButton*>(control)) {
        b->setText(text);
    } else if (auto* g = qobject_cast<QGroupBox*>(control)) {
        g->setTitle(text);
    } else {
        return false;
    }
    return true;
}

QString unusableCharacterMessage(const QString& badChar) {
    return QStringLiteral("使えない文字「%1」が含まれています。").arg(badChar);
}

}  // namespace tebo::ui

int GETDLGITEMBUFF(const QWidget* control, char* field, size_t fieldSize, QString* badChar) {
    if (!field || fieldSize == 0) return 0;
    // The field holds what the control was filled from: an unchanged text keeps those bytes.
    const auto bytes = tebo::sjis::keepStoredUnlessEdited(
        tebo::ui::controlText(control), tebo::sjis::fieldText(field, fieldSize), badChar);
    if (!bytes) return tebo::ui::kNoCp932Form;
    tebo::sjis::setFieldText(field, fieldSize, *bytes);
    return static_cast<int>(tebo::sjis::cutLength(*bytes, fieldSize));
}

int SETDLGITEMBUFF(QWidget* control, const char* field, size_t fieldSize) {
    if (!field) return 0;
    const std::string_view text = tebo::sjis::fieldText(field, fieldSize);
    if (!tebo::ui::setControlText(control, tebo::sjis::toQString(text))) return 0;
    return static_cast<int>(text.size());
}

int LOADSTRINGTODLGITEMTEXT(QWidget* control, int stringId) {
    const auto text = tebo::ui::stringTable().text(stringId);
    if (!text || text->isEmpty() || !tebo::ui::setControlText(control, *text)) return 0;
    const auto bytes = tebo::sjis::fromQString(*text);
    return bytes ? static_cast<int>(bytes->size()) : static_cast<int>(text->size());
}

int SETVERSIONBOXTEXT(QWidget* control) {
    char text[81];
    const int n = MAKEVERSIONBOXTEXT(nullptr, text, sizeof text);
    if (n == 0 || !tebo::ui::setControlText(control, tebo::sjis::toQString(text))) return 0;
    return n;
}

int SETCOPYRIGHTBOXTEXT(QWidget* control) {
    char text[256];
    const int n = GETAPPCOPYRIGHT(nullptr, text, sizeof text);
    if (n == 0 || !tebo::ui::setControlText(control, tebo::sjis::toQString(text))) return 0;
    return n;
}
