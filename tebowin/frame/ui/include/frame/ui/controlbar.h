// SPDX-License-Identifier: GPL-3.0-or-later
// The control bar "DLG_CTLBAR" at the bottom of the main window: a band for the command
// buttons and, beneath it, the three status fields: the page field 1250, the memo mark 1486
// and the message field 1253, which is cleared every 30 seconds.
#pragma once

#include <QFont>
#include <QTimer>
#include <QWidget>

namespace tebo::controls {
class FlatText;
}

namespace tebo::frame {

class ControlBar : public QWidget {
    Q_OBJECT
  public:
    // The three fields' control numbers.
    enum Field : int { kPageField = 1250, kMemoField = 1486, kMessageField = 1253 };
    static constexpr int kClearIntervalMs = 30 * 1000;

    // font is the dialog font in which the bar is laid out (dialog units).
    ControlBar(const QFont& font, QWidget* parent = nullptr);

    void setPageText(const QString& text);
    void setMemoText(const QString& text);
    // Written only when it changes.
    void setMessage(const QString& text);
    QString pageText() const;
    QString memoText() const;
    QString message() const;

    controls::FlatText* field(Field which) const;

    // The bar keeps its own height, 32 dialog units.
    QSize sizeHint() const override;

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    void placeFields();
    void showNow();

    controls::FlatText* m_page;
    controls::FlatText* m_memo;
    controls::FlatText* m_message;
    QTimer m_clearTimer;
};

}  // namespace tebo::frame
