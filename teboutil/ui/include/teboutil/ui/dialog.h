// SPDX-License-Identifier: GPL-3.0-or-later
// The base of every dialog of the suite: named by its resource name, built in the dialog font
// of the settings file ("DialogEnv"), and with F1 acting as its help button.
#pragma once

#include <QDialog>
#include <QString>

#include <functional>
#include <string>

namespace tebo::ui {

// The command number of a dialog's help button.
constexpr int kHelpCommand = 1320;

// Sets who shows help topics (the main program's help window); nullptr: nobody.
void setHelpHandler(std::function<void(int context)> handler);
// Shows the topic through the handler; false when none is set.
bool showHelp(int context);

class SuiteDialog : public QDialog {
    Q_OBJECT
  public:
    // resourceName ("DLG_SORTER") becomes the objectName; the dialog font comes from the
    // section "DialogEnv" of settingsFile; helpContext is the topic F1 and help() show.
    SuiteDialog(QWidget* parent, const QString& resourceName, const std::string& settingsFile,
                int helpContext);

    int helpContext() const { return m_helpContext; }
    void setHelpContext(int context) { m_helpContext = context; }
    const std::string& settingsFile() const { return m_settingsFile; }

    // Run modal to the window it belongs to only, so windows of their own (the help window)
    // keep working beside it; a dialog without a parent, or one given another modality,
    // keeps what it has.
    int exec() override;

  public slots:
    // What F1 and a help button do: helpRequested, then the help handler.
    void help();

  signals:
    void helpRequested(int context);

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    std::string m_settingsFile;
    int m_helpContext;
};

}  // namespace tebo::ui
