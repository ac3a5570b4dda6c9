// SPDX-License-Identifier: GPL-3.0-or-later
// The file conversion "DLG_TFCONV" and its field selection "DLG_TFCSET".
#pragma once

#include <functional>
#include <string>

#include "exchange/contacts.h"
#include "exchange/conversion.h"
#include "teboutil/ui/dialog.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace tebo::output {

// "ファイル変換": runs the four text modes and the four contact modes on the file being
// converted. Its settings (section
// ファイル変換) are read at opening and written when it closes.
class ConversionDialog : public ui::SuiteDialog {
    Q_OBJECT
  public:
    // header gives what the comment header names, asked at each run.
    ConversionDialog(QWidget* parent, const std::string& home, const std::string& path,
                     std::function<HeaderInfo()> header);

    QComboBox* modes() const { return m_modes; }
    QLineEdit* fileName() const { return m_file; }
    QCheckBox* overwrite() const { return m_overwrite; }
    QCheckBox* confirm() const { return m_confirm; }
    QCheckBox* comments() const { return m_comments; }
    QCheckBox* version4() const { return m_version4; }
    QPushButton* runButton() const { return m_run; }
    QPushButton* browseButton() const { return m_browse; }
    QString status() const;
    // Records that imports added or replaced, for the caller's count.
    bool changedData() const { return m_changed; }

    // Runs a mode on a file chosen outside the dialog, as "インポート..." and "エクスポート..."
    // do: an import adds its records, an export writes the file whole. True when records
    // were added.
    bool runChosen(int mode, const QString& file);

  public slots:
    void run();
    // "参照(&B)...": the file chooser for the current mode's kind of file.
    void browse();
    void chooseFields();
    void reject() override;

  private:
    void refresh();
    // The text file as a native path: a relative name lies in the home directory.
    std::string textPath() const;
    // The overwrite step: true to replace the target, false to add to it.
    bool replaceTarget(const std::string& target, bool exportMode, const QString& caption);
    bool runExport(Mode mode, const ConversionTable& table, const QString& caption);
    bool runImport(Mode mode, const ConversionTable& table, const QString& caption);
    bool runContacts(const ContactMode& mode, const QString& caption);

    std::string m_home, m_path;
    std::function<HeaderInfo()> m_header;
    QComboBox* m_modes;
    QLineEdit* m_file;
    QCheckBox* m_overwrite;
    QCheckBox* m_confirm;
    QCheckBox* m_comments;
    QCheckBox* m_version4;
    QLabel* m_status;
    QPushButton* m_run;
    QPushButton* m_quit;
    QPushButton* m_browse;
    bool m_changed = false;
};

// The kinds of file "インポート..." and "エクスポート..." offer, in the chooser's order.
enum class ExchangeKind { VCard, Google, Csv, Crs };

// "インポート..." (importing) and "エクスポート...": the file chooser for a vCard, Google
// Contacts CSV, CSV or CRS file, showing first's kind first, then the conversion of that
// kind on the data file. True when records were added.
bool runExchange(QWidget* owner, const std::string& home, const std::string& dataFile,
                 std::function<HeaderInfo()> header, bool importing,
                 ExchangeKind first = ExchangeKind::VCard);

// Whether a dropped file is one to offer for import: a local file named *.vcf.
bool isContactDrop(const std::string& path);
// Asks whether to import the vCard file into the data file and, when the user agrees, appends
// its records (a card whose UID a record has updates that record) and shows the report. True
// when records were added or updated.
bool importDroppedContacts(QWidget* owner, const std::string& home, const std::string& dataFile,
                           const std::string& vcf);

// "変換する項目と順番の設定": the converted fields in their order, and the candidates.
class FieldSelectionDialog : public ui::SuiteDialog {
    Q_OBJECT
  public:
    FieldSelectionDialog(QWidget* parent, const std::string& home, const std::string& path,
                         ConversionTable table);

    QListWidget* items() const { return m_items; }
    QListWidget* candidates() const { return m_candidates; }
    QString detail() const;  // name, size and example as shown
    const ConversionTable& table() const { return m_table; }

  public slots:
    void add();     // "←(&A)"
    void remove();  // "→(&B)"
    void moveUp();
    void moveDown();
    void save();

  private:
    void fill(int itemRow, int candidateRow);
    void showDetail(const store::FieldDef* field);
    void updateButtons();
    std::vector<ConversionRow> rows(bool converts) const;

    std::string m_home;
    store::Record m_example;
    ConversionTable m_table;
    QListWidget* m_items;
    QListWidget* m_candidates;
    QLabel* m_itemCount;
    QLabel* m_candidateCount;
    QLabel* m_name;
    QLabel* m_size;
    QLabel* m_value;
    QPushButton* m_add;
    QPushButton* m_remove;
    QPushButton* m_up;
    QPushButton* m_down;
};

}  // namespace tebo::output
