// SPDX-License-Identifier: GPL-3.0-or-later
// The dial box "DLG_TELFON": the numbers of a card as five kinds, the header, the port and
// line type, the modem's answers; and the dial it runs, which the phone book's dial box shares.
#pragma once

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include <array>
#include <functional>
#include <optional>
#include <string>

#include "phone/dial.h"
#include "store/datacommands.h"
#include "teboutil/ui/dialog.h"

namespace tebo::phone {

// Dial: sends the record's number of kind to the modem of the settings' port, adds the
// modem's answers to responses while the box that asks the user to pick up the handset is
// shown, then hangs up. Every failure is shown over owner with caption "ダイヤル".
void dialRecord(QWidget* owner, QListWidget* responses, const std::string& home,
                const DialSettings& settings, const store::Record& record, int kind,
                const std::string& header);

// The header to dial from the header edit: the record's bytes while the text is unchanged,
// else its cp932 form; nullopt (with the message shown over owner) for a character without one.
std::optional<std::string> dialHeaderText(QWidget* owner, const QString& edited,
                                          const store::Record& record);

class DialBox : public ui::SuiteDialog {
    Q_OBJECT
  public:
    // The box of a record with at least one number (defaultKind).
    DialBox(QWidget* parent, const std::string& home, const store::Record& record,
            const DialSettings& settings);

    int checkedKind() const;
    QRadioButton* kindButton(int kind) const { return m_kinds[static_cast<size_t>(kind)]; }
    QCheckBox* headerCheck() const { return m_addHeader; }
    QLineEdit* headerEdit() const { return m_header; }
    QListWidget* responses() const { return m_responses; }
    QPushButton* executeButton() const { return m_execute; }

  private:
    void kindChosen(int kind);
    void execute();

    std::string m_home;
    store::Record m_record;
    DialSettings m_settings;
    std::array<QRadioButton*, kKindCount> m_kinds{};
    QCheckBox* m_addHeader;
    QLineEdit* m_header;
    QListWidget* m_responses;
    QPushButton* m_execute;
};

// The dial box of record index of the data file; the no-number message instead when it
// has no number.
void DialRecordBox(QWidget* owner, const std::string& home, const std::string& path, int index,
                   const DialSettings& settings);

struct PhoneFeatures {
    std::string home;
    // The dial settings in effect, asked at each dial.
    std::function<DialSettings()> settings;
    // Shows a text in the owner's control-bar message field (empty: clears it).
    std::function<void(const QString&)> message;
};

// Registers the dial box 1120 and the phone book 197.
void setPhoneFeatures(store::DataCommandHandler& handler, PhoneFeatures features);

}  // namespace tebo::phone
