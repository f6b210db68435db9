#pragma once
// A dialog of network play that the player can back out of: Cancel, Escape
// or the window's close box. Whoever opened it stops what it waits for.

#include <QDialog>

namespace ui {

class CancellableDialog : public QDialog {
    Q_OBJECT

public:
    using QDialog::QDialog;

    // As the player's Cancel: tells cancelled(), then closes.
    void cancel();

signals:
    // Emitted once, then the dialog closes. close() from the program
    // closes it without this.
    void cancelled();

protected:
    // Takes the keyboard when shown, with or without a window manager.
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void tell_cancelled_once();

    bool m_cancelled = false;
};

} // namespace ui
