// SPDX-License-Identifier: GPL-3.0-or-later
#include "teboutil/ui/pages.h"

#include <QWidget>

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

#include "teboutil/sjis.h"
#include "teboutil/ui/dialogitems.h"
#include "teboutil/ui/fonts.h"

namespace tebo::ui {

const PageControl* PageRecord::find(int id) const {
    for (const auto& c : controls)
        if (c.id == id) return &c;
    return nullptr;
}

PageControl* PageRecord::find(int id) {
    return const_cast<PageControl*>(std::as_const(*this).find(id));
}

void PageBuilder::addControl(int id, QWidget* widget, const QRect* dialogUnits, bool enabled) {
    if (!widget->parentWidget()) widget->setParent(m_dialog);
    if (dialogUnits) {
        const QRect rect = dialogUnits->translated(m_page.offset);
        widget->setGeometry(dialogUnitsToPixels(m_dialog->font(), rect));
    }
    widget->hide();
    widget->setEnabled(enabled);
    m_page.controls.push_back({widget, id, enabled});
    if (!m_page.firstTabStop && (widget->focusPolicy() & Qt::TabFocus)) {
        m_page.firstTabStop = widget;
        m_page.firstTabStopId = id;
    }
}

DialogPages::DialogPages(QWidget* dialog, int pageCount)
    : QObject(dialog), m_dialog(dialog), m_pages(static_cast<size_t>(std::max(pageCount, 0))) {}

int32_t trailingNumber(std::string_view text) {
    int64_t value = 0;
    int64_t scale = 1;
    for (size_t i = text.size(); i > 0; --i) {
        const char c = text[i - 1];
        if (c < '0' || c > '9') break;
        if (scale > std::numeric_limits<int32_t>::max()) {
            // Only leading zeros may follow without overflowing.
            if (c != '0') return std::numeric_limits<int32_t>::max();
            continue;
        }
        value += (c - '0') * scale;
        if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
        scale *= 10;
    }
    return static_cast<int32_t>(value);
}

namespace {

bool validIndex(const DialogPages& pages, int index) { return index >= 0 && index < pages.count(); }

void removeControls(PageRecord& page) {
    for (auto& c : page.controls) delete c.widget;
    page.controls.clear();
    page.firstTabStop = nullptr;
    page.firstTabStopId = -1;
    page.dialog = nullptr;
}

// Puts the page's controls into the dialog's tab order after tabAfter, or first of all when it
// is nullptr.
void placeInTabOrder(QWidget* dialog, const PageRecord& page) {
    // Qt keeps widgets that never take the focus out of the tab order.
    std::vector<QWidget*> chain;
    for (const auto& c : page.controls)
        if (c.widget->focusPolicy() != Qt::NoFocus) chain.push_back(c.widget);
    if (chain.empty()) return;
    // Qt's tab order is a ring that can only put a widget after another one, so "first of all"
    // is "right after the dialog": the dialog takes part for a moment.
    QWidget* start = page.tabAfter ? page.tabAfter : dialog;
    const Qt::FocusPolicy dialogPolicy = dialog->focusPolicy();
    if (!page.tabAfter) dialog->setFocusPolicy(Qt::TabFocus);
    for (QWidget* w : chain) {
        QWidget::setTabOrder(start, w);
        start = w;
    }
    dialog->setFocusPolicy(dialogPolicy);
}

QWidget* controlWidget(const PageRecord& page, int id) {
    const PageControl* c = page.find(id);
    return c ? c->widget : nullptr;
}

// The cp932 bytes of a text, a character without a cp932 form standing as "?".
std::string bytesForReading(const QString& text) {
    if (auto bytes = sjis::fromQString(text)) return *bytes;
    std::string out;
    for (const char32_t u : text.toUcs4()) {
        const auto one = sjis::fromQString(QString::fromUcs4(&u, 1));
        out += one ? *one : std::string("?");
    }
    return out;
}

}  // namespace
}  // namespace tebo::ui

using tebo::ui::DialogPages;
using tebo::ui::PageRecord;

bool CREATEDIALOGCHILDCONTROLS(DialogPages& pages, int index,
                               const tebo::ui::PageBuildFunction& build) {
    if (!tebo::ui::validIndex(pages, index) || !build) return false;
    PageRecord& page = pages.page(index);
    if (page.dialog) return false;
    tebo::ui::PageBuilder builder(pages.dialog(), page);
    if (!build(builder)) {
        tebo::ui::removeControls(page);
        return false;
    }
    page.dialog = pages.dialog();
    tebo::ui::placeInTabOrder(pages.dialog(), page);
    emit pages.pageCreated(index);
    return true;
}

void DELETEDIALOGCHILDCONTROLS(DialogPages& pages, int index) {
    if (!tebo::ui::validIndex(pages, index) || !pages.page(index).dialog) return;
    emit pages.pageDeleting(index);
    tebo::ui::removeControls(pages.page(index));
}

void HIDEDIALOGCONTROLS(DialogPages& pages, int index) {
    if (!tebo::ui::validIndex(pages, index)) return;
    for (auto& c : pages.page(index).controls) c.widget->hide();
}

void SHOWDIALOGCONTROLS(DialogPages& pages, int index) {
    if (!tebo::ui::validIndex(pages, index)) return;
    for (auto& c : pages.page(index).controls) c.widget->show();
}

void ENABLEDIALOGCONTROLS(DialogPages& pages, int index, bool enable) {
    if (!tebo::ui::validIndex(pages, index)) return;
    for (auto& c : pages.page(index).controls) c.widget->setEnabled(enable && c.enabled);
}

void SETENABLECONTROL(PageRecord& page, int id, bool enable) {
    if (auto* c = page.find(id)) {
        c->widget->setEnabled(enable);
        c->enabled = enable;
    }
}

void SETDLGSTR(const PageRecord& page, int id, const QString& text) {
    if (QWidget* w = tebo::ui::controlWidget(page, id)) tebo::ui::setControlText(w, text);
}

void SETDLGNUM(const PageRecord& page, int id, int32_t value) {
    SETDLGSTR(page, id, QString::number(value));
}

QString GETDLGSTR(const PageRecord& page, int id) {
    QWidget* w = tebo::ui::controlWidget(page, id);
    return w ? tebo::ui::controlText(w) : QString();
}

int GETDLGSTR(const PageRecord& page, int id, char* buffer, size_t size) {
    if (!buffer || size == 0) return 0;
    buffer[0] = '\0';
    const auto bytes = tebo::sjis::fromQString(GETDLGSTR(page, id));
    if (!bytes) return tebo::ui::kNoCp932Form;
    const size_t n = tebo::sjis::cutLength(*bytes, size - 1);
    std::memcpy(buffer, bytes->data(), n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}

int32_t GETDLGNUM(const PageRecord& page, int id) {
    // The old call read the text into a 128-byte buffer.
    const std::string bytes = tebo::ui::bytesForReading(GETDLGSTR(page, id));
    return tebo::ui::trailingNumber(
        std::string_view(bytes).substr(0, tebo::sjis::cutLength(bytes, 127)));
}
