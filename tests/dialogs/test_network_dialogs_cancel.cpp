// Both dialogs of network play are left the same three ways, each telling
// the game once; closing them from the program tells it nothing.

#include "assets/assets.h"
#include "ui/connect_dialog.h"
#include "ui/host_dialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QtTest/qtestspontaneevent.h>

#include <functional>

using MakeDialog = std::function<ui::CancellableDialog*()>;
// Declared at global scope, this lets QTest store a std::function in a data column and QFETCH take
// it back out.
Q_DECLARE_METATYPE(MakeDialog)

class TestNetworkDialogsCancel final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void each_way_out_tells_once_data();
    void each_way_out_tells_once();
    void closed_by_the_program_tells_nothing_data();
    void closed_by_the_program_tells_nothing();
};

namespace {

enum class WayOut { cancel_button, escape, close_box };

// Rows carry factories instead of dialogs, because a test may need a fresh dialog several times
// per row.
void add_dialog_rows()
{
    QTest::addColumn<MakeDialog>("make");
    // Naming the type converts the lambda to the column's exact type, which the row's << checks
    // for.
    const MakeDialog host = [] {
        auto* dialog = new ui::HostDialog;
        dialog->show_code("123456", QStringList{"10.0.0.1"});
        return dialog;
    };
    const MakeDialog join = [] { return new ui::ConnectDialog; };
    QTest::newRow("host") << host;
    QTest::newRow("connect") << join;
}

} // namespace

void TestNetworkDialogsCancel::initTestCase()
{
    assets::init();
}

void TestNetworkDialogsCancel::each_way_out_tells_once_data()
{
    add_dialog_rows();
}

void TestNetworkDialogsCancel::each_way_out_tells_once()
{
    QFETCH(MakeDialog, make);
    for (const WayOut way : {WayOut::cancel_button, WayOut::escape, WayOut::close_box}) {
        // Turns null if the dialog deletes itself on closing, so the later check and delete never
        // touch a dangling pointer.
        QPointer<ui::CancellableDialog> dialog = make();
        QSignalSpy cancelled(dialog.data(), &ui::CancellableDialog::cancelled);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));

        switch (way) {
        case WayOut::cancel_button:
            QTest::mouseClick(dialog->findChild<QPushButton*>("CancelButton"), Qt::LeftButton);
            break;
        case WayOut::escape:
            QTest::keyClick(dialog, Qt::Key_Escape);
            break;
        case WayOut::close_box: {
            // As the window manager's close reaches the dialog.
            QCloseEvent close;
            // Marks the event as coming from the window system; the close() in the other test
            // sends one without this mark.
            QSpontaneKeyEvent::setSpontaneous(&close);
            // Calls notify directly because sendEvent would clear the spontaneous mark first.
            QApplication::instance()->notify(dialog, &close);
            break;
        }
        }
        // Hidden or deleted both count as closed here.
        QTRY_VERIFY_WITH_TIMEOUT(dialog.isNull() || !dialog->isVisible(), 5000);
        // Does nothing if the dialog is already gone. Deleting before the count also catches a
        // signal sent during destruction.
        delete dialog;
        // The number follows WayOut's order, so "way out 2: 0 times" means the close box told
        // nothing.
        QVERIFY2(cancelled.count() == 1, qPrintable(QString("way out %1: %2 times").arg(int(way)).arg(cancelled.count())));
    }
}

void TestNetworkDialogsCancel::closed_by_the_program_tells_nothing_data()
{
    add_dialog_rows();
}

void TestNetworkDialogsCancel::closed_by_the_program_tells_nothing()
{
    QFETCH(MakeDialog, make);
    QPointer<ui::CancellableDialog> dialog = make();
    QSignalSpy cancelled(dialog.data(), &ui::CancellableDialog::cancelled);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    dialog->close();
    // Hiding is not enough here: the dialog must delete itself, as nothing below frees it.
    QTRY_VERIFY_WITH_TIMEOUT(dialog.isNull(), 5000);
    QCOMPARE(cancelled.count(), 0);
}

QTEST_MAIN(TestNetworkDialogsCancel)
#include "test_network_dialogs_cancel.moc"
