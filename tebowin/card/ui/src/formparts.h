// SPDX-License-Identifier: GPL-3.0-or-later
// Pieces the card's dialogs share: placing controls in dialog units, entry limits in cp932
// bytes.
#pragma once

#include <QValidator>

#include <functional>

class QWidget;

namespace tebo::card::detail {

// Places a control at a rectangle in dialog units of its dialog's font.
void place(QWidget* dialog, QWidget* control, int x, int y, int width, int height);
// The size of a rectangle in dialog units, in pixels.
QSize dialogSize(QWidget* dialog, int width, int height);

// Limits a line edit to a number of cp932 bytes (a character without a cp932 form counts as
// two, so it can be typed and then named by the store). With capitals, typed ASCII letters
// become capitals. A telephone number that would not fit loses its separators first; what
// still does not fit is refused and told to the refused callback.
class ByteLimit : public QValidator {
  public:
    ByteLimit(int bytes, bool capitals, QObject* parent);
    State validate(QString& input, int& pos) const override;
    // A stored text longer than the limit (the layout's data length may have been shortened
    // since it was entered) stays editable: texts up to its length are taken.
    void allowStored(const QString& stored);
    void setTelephone(bool telephone) { m_telephone = telephone; }
    // Called with the byte limit whenever an input is refused for its length.
    void setRefused(std::function<void(int)> refused) { m_refused = std::move(refused); }

  private:
    int m_bytes;
    int m_allowed;
    bool m_capitals;
    bool m_telephone = false;
    std::function<void(int)> m_refused;
};
// The cp932 length of a text, counting a character without a cp932 form as two bytes.
int cp932Length(const QString& text);

}  // namespace tebo::card::detail
