// SPDX-License-Identifier: GPL-3.0-or-later
// Every question and message of the suite goes through this one interface, so tests can
// answer them and read their exact texts.
#pragma once

#include <QString>

#include <deque>
#include <vector>

class QWidget;

namespace tebo::ui {

enum class Icon { None, Information, Warning, Error, Question };
enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel };
// The answers, numbered as the old message box returned them.
enum Answer : int { kOk = 1, kCancel = 2, kRetry = 4, kYes = 6, kNo = 7 };

class Messages {
  public:
    virtual ~Messages() = default;
    // Beeps with the icon's sound (when it has one), shows the box, returns the answer.
    virtual int ask(QWidget* owner, const QString& text, const QString& caption, Buttons buttons,
                    Icon icon) = 0;
    virtual void beep(Icon icon) = 0;

    void inform(QWidget* owner, const QString& text, const QString& caption) {
        ask(owner, text, caption, Buttons::Ok, Icon::Information);
    }
    void warn(QWidget* owner, const QString& text, const QString& caption) {
        ask(owner, text, caption, Buttons::Ok, Icon::Warning);
    }
};

// The interface in use: real message boxes unless a test set another.
Messages& messages();

// Asked by each program at start: true when the text conversion is loaded; otherwise shows
// the reason through messages() with the program's caption and returns false, and the
// program ends with a failure.
bool textConversionReady(const QString& caption);
// Sets the interface in use (nullptr: the real boxes again). The caller keeps ownership.
void setMessages(Messages* replacement);

// For tests: records every box and answers from a queue (kOk, or the first button's answer,
// when the queue is empty).
class RecordingMessages : public Messages {
  public:
    struct Shown {
        QString text, caption;
        Buttons buttons;
        Icon icon;
    };
    RecordingMessages() { setMessages(this); }
    ~RecordingMessages() override { setMessages(nullptr); }

    int ask(QWidget* owner, const QString& text, const QString& caption, Buttons buttons,
            Icon icon) override;
    void beep(Icon icon) override { beeps.push_back(icon); }

    std::deque<int> answers;
    std::vector<Shown> shown;
    std::vector<Icon> beeps;
};

}  // namespace tebo::ui
