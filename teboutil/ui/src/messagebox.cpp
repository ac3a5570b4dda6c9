// SPDX-License-Identifier: GPL-3.0-or-later
#include "teboutil/ui/messagebox.h"

namespace tebo::ui {

Buttons boxButtons(unsigned type) {
    switch (type & 0x0F) {
        case MB_OKCANCEL:
            return Buttons::OkCancel;
        case MB_YESNOCANCEL:
            return Buttons::YesNoCancel;
        case MB_YESNO:
            return Buttons::YesNo;
        case MB_RETRYCANCEL:
            return Buttons::RetryCancel;
        default:
            return Buttons::Ok;
    }
}

Icon boxIcon(unsigned type) {
    switch (type & 0xF0) {
        case MB_ICONHAND:
            return Icon::Error;
        case MB_ICONQUESTION:
            return Icon::Question;
        case MB_ICONEXCLAMATION:
            return Icon::Warning;
        case MB_ICONASTERISK:
            return Icon::Information;
        default:
            return Icon::None;
    }
}

std::optional<QString> StringTable::text(int id) const {
    const auto it = m_strings.find(id);
    if (it == m_strings.end()) return std::nullopt;
    return it->second;
}

StringTable& stringTable() {
    static StringTable table;
    return table;
}

}  // namespace tebo::ui

int VIEWMESSAGEBOX(QWidget* owner, const QString& text, const QString& caption, unsigned type) {
    // The interface beeps with the icon's sound before it shows the box.
    return tebo::ui::messages().ask(owner, text, caption, tebo::ui::boxButtons(type),
                                    tebo::ui::boxIcon(type));
}

int LOADSTRINGTOMESSAGEBOX(QWidget* owner, const QString& caption, unsigned type, int stringId) {
    const auto text = tebo::ui::stringTable().text(stringId);
    if (!text) return 0;
    return VIEWMESSAGEBOX(owner, *text, caption, type);
}
