// SPDX-License-Identifier: GPL-3.0-or-later
// The postal code offered for a typed address: the dictionary's candidates in a list, from
// which the user takes one into the empty code field or declines.
#pragma once

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <optional>
#include <string>
#include <vector>

#include "teboutil/ui/dialog.h"
#include "tebozip/lookupfile.h"

namespace tebo::output {

class CodeOfferDialog : public ui::SuiteDialog {
    Q_OBJECT
  public:
    // Lists the candidates (at least one) for the address (cp932); the first is selected.
    CodeOfferDialog(QWidget* parent, const std::string& settingsFile,
                    const std::string& dictionaryPath, const std::string& address,
                    std::vector<zip::LookupHit> candidates);

    QListWidget* candidates() const { return m_list; }
    QPushButton* setButton() const { return m_set; }
    // The entry as written back after taking it; nullopt when nothing was taken.
    const std::optional<zip::LookupRecord>& taken() const { return m_taken; }

  public slots:
    // "セット(&S)" and a double click: raises the entry's use count, as the lookup does.
    void take();

  private:
    std::string m_path;
    std::vector<zip::LookupHit> m_hits;
    QListWidget* m_list;
    QPushButton* m_set;
    std::optional<zip::LookupRecord> m_taken;
};

// The offer for one pair of the form's fields: when the dictionary can be used and has
// candidates for the address text, shows them and puts the taken code into the code field.
// Says nothing when there is no dictionary or no candidate: the user did not ask.
void OfferPostalCode(QWidget* form, const std::string& settingsFile,
                     const std::string& dictionaryPath, QLineEdit* code, QLineEdit* address);

}  // namespace tebo::output
