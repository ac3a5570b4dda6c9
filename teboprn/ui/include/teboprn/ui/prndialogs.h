// SPDX-License-Identifier: GPL-3.0-or-later
// The postcard printer's dialogs. They show what the logic answers and hand back what the user
// chose; none of them opens a file itself.
#pragma once

#include <QDialog>
#include <QString>

#include <array>
#include <string>
#include <vector>

#include "teboprn/printsettings.h"
#include "teboutil/ui/dialog.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;

namespace tebo::prn {

// "DLG_CHOICE": every record of the data file, several selectable, none selected at start.
class ChoiceDialog : public ui::SuiteDialog {
    Q_OBJECT
  public:
    ChoiceDialog(QWidget* parent, const std::string& settingsFile,
                 const std::vector<std::string>& rows);
    // The selected rows in list order, after "選択終了".
    std::vector<int> chosen() const;
    QListView* list() const { return m_list; }

  private:
    QListView* m_list;
};

// "DLG_LISTUP": every record of the source file; "ｼﾞｬﾝﾌﾟ(&J)" or a double click picks one.
class ListDialog : public ui::SuiteDialog {
    Q_OBJECT
  public:
    ListDialog(QWidget* parent, const std::string& settingsFile,
               const std::vector<std::string>& rows, int current);
    // The row jumped to; -1 when the dialog was closed without a jump.
    int jumpTo() const { return m_jump; }
    QListView* list() const { return m_list; }
    void jump();

  private:
    QListView* m_list;
    int m_jump = -1;
};

// "DLG_FONSEL": face, size, angle and the two shifts of one element.
class FontSelectDialog : public ui::SuiteDialog {
    Q_OBJECT
  public:
    FontSelectDialog(QWidget* parent, const std::string& settingsFile, const QString& what,
                     const ElementStyle& style);
    // The five values as they stand; false with the message when one cannot be taken.
    bool values(ElementStyle& style, QString* error) const;
    QComboBox* faces() const { return m_faces; }
    QLineEdit* edit(int i) const { return m_edits[static_cast<size_t>(i)]; }
    void accept() override;

  private:
    QComboBox* m_faces;
    std::array<QLineEdit*, 4> m_edits{};  // size, angle, vertical, horizontal
    ElementStyle m_style;
};

// "DLG_CHFONT": the three elements and the default honorific. Works on a copy of the settings
// that the caller takes back with settings() when the dialog ends.
class FontChangeDialog : public ui::SuiteDialog {
    Q_OBJECT
  public:
    FontChangeDialog(QWidget* parent, const std::string& settingsFile,
                     const PrintSettings& settings);
    const PrintSettings& settings() const { return m_settings; }
    // Opens "DLG_FONSEL" for the element.
    void change(Element element);
    QLineEdit* honorific() const { return m_honorific; }
    QLabel* summary(Element element) const { return m_summary[static_cast<size_t>(element)]; }

  private:
    void refresh();
    PrintSettings m_settings;
    std::array<QLabel*, 3> m_summary{};
    QLineEdit* m_honorific;
};

// "DLG_VMIHON": what will be printed and how. Cannot be closed by itself.
class InfoBox : public QDialog {
    Q_OBJECT
  public:
    explicit InfoBox(QWidget* parent);
    void showSettings(const PrintSettings& settings, int chosen);
    QString text() const;

  protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    QLabel* m_text;
};

// "DLG_HPSTOP": the card being printed and "ｷｬﾝｾﾙ".
class PrintProgressBox : public ui::SuiteDialog {
    Q_OBJECT
  public:
    PrintProgressBox(QWidget* parent, const std::string& settingsFile);
    void showCard(const QString& name, const QString& zip, const QString& address);
    bool cancelled() const { return m_cancelled; }
    void cancel() { m_cancelled = true; }
    void reject() override { cancel(); }

  private:
    QLabel* m_name;
    QLabel* m_zip;
    QLabel* m_address;
    bool m_cancelled = false;
};

}  // namespace tebo::prn
