// SPDX-License-Identifier: GPL-3.0-or-later
#include "teboutil/ui/inputmethod.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QWidget>

namespace tebo::ui {
namespace {

// The kept modes, shown to the desktop's input method as hints on the field.
class HintedInputMethod : public InputMethod {
  public:
    bool isOpen(QWidget*) override { return m_open; }
    void setOpen(QWidget* window, bool open) override {
        m_open = open;
        applyHints(window);
    }
    int mode(QWidget*) override { return m_mode; }
    void setMode(QWidget* window, int mode) override {
        m_mode = mode;
        applyHints(window);
    }

  private:
    void applyHints(QWidget* window) const {
        if (!window) return;
        const bool latin = !m_open || ((m_mode & IME_MODE_ALPHANUMERIC) &&
                                       !(m_mode & (IME_MODE_HIRAGANA | IME_MODE_KATAKANA)));
        Qt::InputMethodHints hints = window->inputMethodHints();
        hints.setFlag(Qt::ImhPreferLatin, latin);
        window->setInputMethodHints(hints);
        if (window->hasFocus()) QGuiApplication::inputMethod()->update(Qt::ImHints);
    }

    bool m_open = false;
    // Full-width hiragana with romaji input, as a Japanese desktop starts.
    int m_mode = IME_MODE_HIRAGANA | IME_MODE_DBCSCHAR | IME_MODE_ROMAN;
};

HintedInputMethod g_hinted;
InputMethod* g_current = nullptr;
KeptInputState g_kept;

}  // namespace

InputMethod& inputMethod() { return g_current ? *g_current : g_hinted; }
void setInputMethod(InputMethod* replacement) { g_current = replacement; }
const KeptInputState& keptInputState() { return g_kept; }

}  // namespace tebo::ui

using tebo::ui::inputMethod;

int IME_GETMODE(QWidget* window) { return inputMethod().mode(window); }

void IME_SETMODE(QWidget* window, int mode) {
    const int romaji =
        tebo::ui::g_kept.romaji ? tebo::ui::IME_MODE_ROMAN : tebo::ui::IME_MODE_NOROMAN;
    inputMethod().setMode(window, mode | romaji);
}

int IME_KAISI(QWidget* window) {
    auto& kept = tebo::ui::g_kept;
    kept.open = inputMethod().isOpen(window);
    inputMethod().setOpen(window, true);
    kept.mode = inputMethod().mode(window);
    kept.romaji = (kept.mode & tebo::ui::IME_MODE_ROMAN) != 0;
    return kept.romaji ? 1 : 0;
}

void IME_OWARI(QWidget* window) {
    IME_SETMODE(window, tebo::ui::g_kept.mode);
    inputMethod().setOpen(window, tebo::ui::g_kept.open);
}
