// SPDX-License-Identifier: GPL-3.0-or-later
// The list display "DLG_LISTUP": every record of a file as one line, over a model that reads a
// record only when its line is drawn; its four display modes, the reading steps, the search and
// the jump; and the font dialog "DLG_LSFONT".
#pragma once

#include <QAbstractListModel>
#include <QFont>

#include <cstdint>
#include <string>

#include "base/categories.h"
#include "store/record.h"
#include "teboutil/ui/dialog.h"

class QComboBox;
class QLineEdit;
class QListView;
class QPushButton;

namespace tebo::controls {
class SpinButton;
}

namespace tebo::views {

// The file's records as lines. Nothing is held: a line is built from its record when a view
// asks for it; the one line asked for last is kept, as a view asks for it more than once.
class RecordLineModel : public QAbstractListModel {
    Q_OBJECT
  public:
    RecordLineModel(std::string path, base::CategoryComments comments, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    void setMode(int mode);
    int mode() const { return m_mode; }
    // Records read from the file so far.
    long reads() const { return m_reads; }

  private:
    std::string m_path;
    base::CategoryComments m_comments;
    int m_count;
    int m_mode = 0;
    mutable long m_reads = 0;
    mutable int m_cachedRow = -1;
    mutable QString m_cachedLine;
};

// The list font: the face and height of the settings, fixed pitch.
QFont listFont(const std::string& face, int size);

class ListDisplayDialog : public ui::SuiteDialog {
    Q_OBJECT
  public:
    ListDisplayDialog(QWidget* parent, const std::string& home, const std::string& path,
                      int current);

    // The record jumped to (the starting page until then).
    int current() const { return m_current; }
    QListView* list() const { return m_list; }
    QComboBox* modeBox() const { return m_modes; }
    RecordLineModel* model() const { return m_model; }
    QPushButton* button(int number) const;
    // The font dialog and what follows its OK (command 1473).
    void chooseFont();

    void done(int result) override;

  protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    void applyFont();
    void select(int row, bool toTop);
    void step(int direction);
    void search();
    int selectedRow() const;

    std::string m_home, m_path;
    int m_current;
    std::string m_face;
    int m_size;
    RecordLineModel* m_model;
    QListView* m_list;
    QComboBox* m_modes;
    std::map<int, QPushButton*> m_buttons;
};

// "DLG_LSFONT" "フォント選択": a fixed-pitch face and a height from 0 to 48.
class ListFontDialog : public ui::SuiteDialog {
    Q_OBJECT
  public:
    ListFontDialog(QWidget* parent, const std::string& settingsFile, const std::string& face,
                   int size);
    const std::string& face() const { return m_face; }
    int size() const { return m_size; }
    QComboBox* faces() const { return m_faces; }
    QLineEdit* sizeEdit() const { return m_edit; }
    controls::SpinButton* spin() const { return m_spin; }

  private:
    void sizeEdited(const QString& text);

    std::string m_face;
    int m_size;
    QComboBox* m_faces;
    QLineEdit* m_edit;
    controls::SpinButton* m_spin;
};

// Command 110 on a file: the list display; page becomes the record jumped to. 1 when the
// jump was taken.
int ListDisplay(QWidget* owner, const std::string& home, const std::string& path, int16_t& page);

}  // namespace tebo::views
