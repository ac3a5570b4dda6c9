// SPDX-License-Identifier: GPL-3.0-or-later
// "DLG_DENTRY": the record entry and edit form, with its two tab pages "DLG_DENTS1" (現住所)
// and "DLG_DENTS2" (勤務先) built from the layout.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <map>
#include <memory>
#include <optional>

#include "card/entry.h"
#include "card/layout.h"
#include "card/ui/environment.h"
#include "teboutil/controls/flattext.h"
#include "teboutil/controls/tabstrip.h"
#include "teboutil/ui/dialog.h"
#include "teboutil/ui/pages.h"

namespace tebo::card {

namespace detail {
class ByteLimit;
}

class EntryForm : public ui::SuiteDialog {
    Q_OBJECT
  public:
    // The form works on the session's pages and keeps the fields' input modes in layout.
    EntryForm(QWidget* parent, const CardEnvironment& env, LayoutMemory& layout,
              EntrySession& session);
    ~EntryForm() override;

    // The edit of an item (10000 + n), nullptr for an item without one.
    QLineEdit* field(int item) const;
    QLabel* label(int item) const;
    QComboBox* categoryCombo() const { return m_category; }
    controls::TabStrip* tabs() const { return m_tabs; }
    controls::FlatText* guidanceField() const { return m_guidance; }
    controls::FlatText* indicator() const { return m_indicator; }
    controls::FlatText* pageCountField() const { return m_count; }
    QPushButton* storeButton() const { return m_store; }
    QPushButton* closeButton() const { return m_close; }
    QPushButton* familyButton() const { return m_family; }
    QPushButton* importButton() const { return m_import; }
    QPushButton* eraButton() const { return m_era; }
    QPushButton* imageButton() const { return m_image; }
    QPushButton* homeLookupButton() const { return m_homeLookup; }
    QPushButton* companyLookupButton() const { return m_companyLookup; }
    // "登録完了後ソートする(&T)": a check item of the form in registration mode, else nullptr.
    QCheckBox* sortAfterCheck() const { return m_sortAfter; }
    // The indicator's state word: 1 while the page has unsaved changes.
    int indicatorState() const { return static_cast<int>(m_indicator->userValue()); }

  public slots:
    // "保存(&W)" / "登録(&W)".
    void store();
    // "終了(&Q)", Escape and the window's close box.
    void closeForm();
    void reject() override { closeForm(); }
    void chooseEraDate();
    void chooseImage();
    void editFamily();
    void importRecord();
    // A "検索..." button: the postal-code lookup on the pair of the code and address items.
    void lookUp(int codeItem, int addressItem);
    // An address line typed and left while its postal code is empty: the program offers the
    // code the dictionary has for it (once per typing).
    void offerCode(int codeItem, int addressItem);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;

  private:
    struct Field {
        LayoutItem* item = nullptr;
        QLineEdit* edit = nullptr;
        QLabel* label = nullptr;
        int page = -1;  // -1: the top of the form; 0 or 1: a tab page
        detail::ByteLimit* limit = nullptr;
    };
    // What ending the form does once: the input modes are written and the input method's
    // state of the opening comes back.
    void end();
    void buildTop();
    bool buildPage(ui::PageBuilder& builder, int page);
    void addField(int item, int page, const char* label, int lx, int lw, int x, int w, int y,
                  ui::PageBuilder* builder);
    void fill();
    void showPage(int page);
    void fieldChanged(int item);
    void categoryChosen(int entry);
    void setIndicator(bool changed);
    void setEnabledControl(const Field& f, QWidget* w, bool enabled);
    const Field* fieldOf(QObject* edit) const;

    CardEnvironment m_env;
    LayoutMemory& m_layout;
    EntrySession& m_session;
    std::map<int, Field> m_fields;
    ui::DialogPages* m_pages;
    controls::TabStrip* m_tabs;
    QComboBox* m_category;
    controls::FlatText *m_guidance, *m_indicator, *m_count;
    QPushButton *m_store, *m_close, *m_help, *m_family, *m_import, *m_era, *m_image;
    QPushButton *m_homeLookup = nullptr, *m_companyLookup = nullptr;
    QCheckBox* m_sortAfter = nullptr;
    bool m_ended = false;
    std::map<int, bool> m_addressTyped;  // address item: typed since the code was last offered
};

// What registration wrote.
struct RegistrationResult {
    int appended = 0;
    std::optional<int> newCurrent;  // the first new record after the sort: the new page
};

// Command 201: registers new records into the data file. The caller refreshes the title and,
// when newCurrent is set, makes it the current page and redraws the card.
RegistrationResult RegisterRecords(QWidget* owner, const CardEnvironment& env,
                                   const std::string& dataPath, LayoutMemory& layout);
// Command 202 (and the views): edits record index; 1 when it was written back. writtenAt (when
// given) receives where: another program may have moved the record while the form was open.
int EditRecord(QWidget* owner, const CardEnvironment& env, const std::string& dataPath, int index,
               LayoutMemory& layout, int* writtenAt = nullptr);

// The filter of the image-file chooser ("画像ファイル名の参照").
QString imageFilter();

}  // namespace tebo::card
