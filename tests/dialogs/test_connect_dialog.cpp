// The Connect dialog: what it takes in its fields, what it asks the game to
// connect to, and the games found on the local network.

#include "assets/assets.h"
#include "ui/connect_dialog.h"
#include "ui/pairing_code_validator.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

class TestConnectDialog final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void opens_with_the_local_address();
    void code_validator_data();
    void code_validator();
    void code_field_takes_only_a_code();
    void connects_to_what_was_typed_data();
    void connects_to_what_was_typed();
    void says_what_is_missing_data();
    void says_what_is_missing();
    void found_games_fill_the_address();
    void texts_show_as_plain_text();
    void network_text_shows_its_format_characters_escaped();
};

namespace {

// Looks the field up by object name and returns null for an unknown one. The tests use the result
// unchecked, so the names set in the dialog are part of what they rely on.
QLineEdit* field(const QDialog& dialog, const char* name)
{
    return dialog.findChild<QLineEdit*>(name);
}

QPushButton* button(const QDialog& dialog, const char* name)
{
    return dialog.findChild<QPushButton*>(name);
}

QTreeWidget* found_games(const QDialog& dialog)
{
    return dialog.findChild<QTreeWidget*>("FoundGames");
}

QString status(const QDialog& dialog)
{
    return dialog.findChild<QLabel*>("StatusLabel")->text();
}

// Sends single keys instead of calling setText(), which would bypass the validator's refusal of
// wrong characters. The field is cleared first because the address field opens with text in it.
void type_into(QLineEdit* line, const QString& text)
{
    line->clear();
    QTest::keyClicks(line, text);
}

} // namespace

void TestConnectDialog::initTestCase()
{
    assets::init();
}

void TestConnectDialog::opens_with_the_local_address()
{
    ui::ConnectDialog dialog;
    QCOMPARE(field(dialog, "AddressField")->text(), QString("127.0.0.1:2211"));
    QCOMPARE(field(dialog, "CodeField")->text(), QString());
    QCOMPARE(dialog.windowTitle(), QString("Connect"));
    QCOMPARE(dialog.font().families().value(0), QString("Liberation Sans"));
    QCOMPARE(dialog.font().pixelSize(), 11);
    QVERIFY(button(dialog, "ConnectButton")->isDefault());
    QCOMPARE(found_games(dialog)->topLevelItemCount(), 0);
    QCOMPARE(status(dialog), QString());
    // The attribute has Qt delete the dialog on close, so the tests that keep one on the stack
    // must leave it open until the scope ends.
    QVERIFY(dialog.testAttribute(Qt::WA_DeleteOnClose));
}

void TestConnectDialog::code_validator_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<int>("state");
    // The states go through the table as int, so the column needs no metatype for the enum;
    // code_validator casts its result the same way.
    const int invalid = QValidator::Invalid;
    const int intermediate = QValidator::Intermediate;
    const int acceptable = QValidator::Acceptable;
    QTest::newRow("empty") << "" << intermediate;
    QTest::newRow("three digits") << "123" << intermediate;
    // This must not be Invalid: a line edit refuses any key that leads to Invalid, so "123 456"
    // could not be typed past its space.
    QTest::newRow("three and the space") << "123 " << intermediate;
    QTest::newRow("five digits") << "12345" << intermediate;
    QTest::newRow("six digits") << "123456" << acceptable;
    QTest::newRow("as the host shows it") << "123 456" << acceptable;
    QTest::newRow("zeros") << "000000" << acceptable;
    QTest::newRow("seven digits") << "1234567" << invalid;
    QTest::newRow("space elsewhere") << "12 3456" << invalid;
    QTest::newRow("two spaces") << "123  456" << invalid;
    QTest::newRow("leading space") << " 123456" << invalid;
    QTest::newRow("trailing space") << "123456 " << invalid;
    QTest::newRow("letter") << "12a" << invalid;
    QTest::newRow("sign") << "-12345" << invalid;
    // Unicode counts these six characters as digits too, so a check with QChar::isDigit() would
    // let them through; only 0 to 9 may pass.
    QTest::newRow("other digits") << QString::fromUtf8("\u0661\u0662\u0663\u0664\u0665\u0666") << invalid;
}

void TestConnectDialog::code_validator()
{
    QFETCH(QString, input);
    QFETCH(int, state);
    ui::PairingCodeValidator validator;
    int position = 0;
    QCOMPARE(static_cast<int>(validator.validate(input, position)), state);
    // The two ways of judging a code must agree: the function gives a value exactly where the
    // validator says Acceptable, so "123" gives none.
    QCOMPARE(ui::pairing_code_digits(input).has_value(), state == QValidator::Acceptable);
}

void TestConnectDialog::code_field_takes_only_a_code()
{
    ui::ConnectDialog dialog;
    QLineEdit* code = field(dialog, "CodeField");
    // Key by key: 1 and 2 go in, x is refused, then 3, the space, 4, 5 and 6 go in, and 7 is
    // refused as a seventh digit. What stays is "123 456".
    type_into(code, "12x3 4567");
    QCOMPARE(code->text(), QString("123 456"));
    QVERIFY(code->hasAcceptableInput());
    QCOMPARE(ui::pairing_code_digits(code->text()), QString("123456"));
}

void TestConnectDialog::connects_to_what_was_typed_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    // Each row holds the typed text, then the host and port the signal must carry. Where no port
    // is typed, 2211 is used.
    QTest::newRow("as it opens") << "127.0.0.1:2211" << "127.0.0.1" << 2211;
    QTest::newRow("a name") << "game-box" << "game-box" << 2211;
    QTest::newRow("a name and a port") << "game-box.example.org:2300" << "game-box.example.org" << 2300;
    QTest::newRow("IPv6 in brackets") << "[::1]:2300" << "::1" << 2300;
    // Without brackets the last colon could be part of the address or start a port, so the whole
    // text is taken as the host, scope included.
    QTest::newRow("bare IPv6") << "fe80::1%eth0" << "fe80::1%eth0" << 2211;
    QTest::newRow("spaces around") << " 10.0.0.2 " << "10.0.0.2" << 2211;
}

void TestConnectDialog::connects_to_what_was_typed()
{
    QFETCH(QString, address);
    QFETCH(QString, host);
    QFETCH(int, port);
    ui::ConnectDialog dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QSignalSpy connect_to(&dialog, &ui::ConnectDialog::connect_to);
    QSignalSpy cancelled(&dialog, &ui::ConnectDialog::cancelled);
    type_into(field(dialog, "AddressField"), address);
    type_into(field(dialog, "CodeField"), "654 321");

    QTest::mouseClick(button(dialog, "ConnectButton"), Qt::LeftButton);
    QCOMPARE(connect_to.count(), 1);
    QCOMPARE(connect_to.at(0).at(0).toString(), host);
    QCOMPARE(connect_to.at(0).at(1).value<quint16>(), static_cast<quint16>(port));
    // The code was typed with its space but leaves the dialog as bare digits.
    QCOMPARE(connect_to.at(0).at(2).toString(), QString("654321"));

    // Enter in a field is the same as the default button.
    QTest::keyClick(field(dialog, "CodeField"), Qt::Key_Return);
    QCOMPARE(connect_to.count(), 2);
    // Compares the whole argument lists: the first request left the fields as they were, so Enter
    // repeats the same host, port and code.
    QCOMPARE(connect_to.at(1), connect_to.at(0));
    QCOMPARE(cancelled.count(), 0);
}

void TestConnectDialog::says_what_is_missing_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("focus");
    QTest::newRow("no address") << "" << "123456" << "AddressField";
    // The largest port is 65535. Cut down to quint16, 70000 would turn into 4464, so the range has
    // to be checked before the conversion.
    QTest::newRow("a port out of range") << "game-box:70000" << "123456" << "AddressField";
    QTest::newRow("a space in the name") << "game box" << "123456" << "AddressField";
    QTest::newRow("no code") << "127.0.0.1:2211" << "" << "CodeField";
    QTest::newRow("half a code") << "127.0.0.1:2211" << "123" << "CodeField";
}

void TestConnectDialog::says_what_is_missing()
{
    QFETCH(QString, address);
    QFETCH(QString, code);
    QFETCH(QString, focus);
    ui::ConnectDialog dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QSignalSpy connect_to(&dialog, &ui::ConnectDialog::connect_to);
    type_into(field(dialog, "AddressField"), address);
    type_into(field(dialog, "CodeField"), code);

    QTest::mouseClick(button(dialog, "ConnectButton"), Qt::LeftButton);
    QCOMPARE(connect_to.count(), 0);
    QVERIFY(!status(dialog).isEmpty());
    QVERIFY(dialog.isVisible());
    // focusWidget() is the dialog's own record of which child was given focus, so it holds even
    // where the window is not the active one.
    QCOMPARE(dialog.focusWidget()->objectName(), focus);
}

// One dialog is taken through typing, finding, choosing, moving, forgetting and connecting. Each
// block starts from the rows and the address the block before left, so their order matters.
void TestConnectDialog::found_games_fill_the_address()
{
    ui::ConnectDialog dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QLineEdit* address = field(dialog, "AddressField");
    QTreeWidget* games = found_games(dialog);
    type_into(address, "typed-host");

    dialog.show_found_game("Zwack Pliff on red-box", "192.168.1.7");
    dialog.show_found_game("Zwack Pliff on green-box", "[fe80::2%eth0]:2300");
    QCOMPARE(games->topLevelItemCount(), 2);
    // Finding a game does not overwrite what the player typed.
    QCOMPARE(address->text(), QString("typed-host"));

    games->setFocus();
    const QTreeWidgetItem* red = games->findItems("Zwack Pliff on red-box", Qt::MatchExactly).value(0);
    QVERIFY(red);
    // visualItemRect() gives viewport coordinates, and an item view takes its mouse events there,
    // so the click goes to the viewport and not to the tree itself.
    QTest::mouseClick(games->viewport(), Qt::LeftButton, {}, games->visualItemRect(red).center());
    QCOMPARE(address->text(), QString("192.168.1.7"));

    // The chosen game moving to another address takes the field with it.
    dialog.show_found_game("Zwack Pliff on red-box", "192.168.1.8:2212");
    QCOMPARE(games->topLevelItemCount(), 2);
    QCOMPARE(address->text(), QString("192.168.1.8:2212"));

    // Losing the chosen game removes its row but keeps the address in the field, which the Enter
    // step below depends on.
    dialog.forget_found_game("Zwack Pliff on red-box");
    QCOMPARE(games->topLevelItemCount(), 1);
    QCOMPARE(address->text(), QString("192.168.1.8:2212"));
    // Forgetting a name that is not listed changes nothing.
    dialog.forget_found_game("never found");
    QCOMPARE(games->topLevelItemCount(), 1);

    // Enter on the chosen game connects to it, once.
    dialog.set_code("111222");
    QSignalSpy connect_to(&dialog, &ui::ConnectDialog::connect_to);
    QTest::keyClick(games, Qt::Key_Return);
    QCOMPARE(connect_to.count(), 1);
    // The host is red-box's last address, still in the field, although the one row left is
    // green-box with another address.
    QCOMPARE(connect_to.at(0).at(0).toString(), QString("192.168.1.8"));

    // A double click on a game connects to it at once.
    dialog.show_found_game("Zwack Pliff on blue-box", "[fe80::2%eth0]:2300");
    // blue-box has the same address as green-box and still gets a row of its own, since rows go by
    // name.
    const QTreeWidgetItem* blue = games->findItems("Zwack Pliff on blue-box", Qt::MatchExactly).value(0);
    const QPoint on_blue = games->visualItemRect(blue).center();
    // A double click is a click, then the second press.
    QTest::mouseClick(games->viewport(), Qt::LeftButton, {}, on_blue);
    QTest::mouseDClick(games->viewport(), Qt::LeftButton, {}, on_blue);
    QCOMPARE(address->text(), QString("[fe80::2%eth0]:2300"));
    // One more than before: the plain click only fills the field, and the double click asks once.
    QCOMPARE(connect_to.count(), 2);
    // The brackets only separate address and port in the text; the signal carries the host without
    // them and the port as a number.
    QCOMPARE(connect_to.at(1).at(0).toString(), QString("fe80::2%eth0"));
    QCOMPARE(connect_to.at(1).at(1).value<quint16>(), quint16(2300));
    QCOMPARE(connect_to.at(1).at(2).toString(), QString("111222"));
}

void TestConnectDialog::texts_show_as_plain_text()
{
    ui::ConnectDialog dialog;
    dialog.set_status("<b>wrong</b> pairing code");
    const auto* status_label = dialog.findChild<QLabel*>("StatusLabel");
    // text() returns the raw string for rich text as well, so only the format shows that the tags
    // are not rendered. QLabel's default, AutoText, would take this string for markup.
    QCOMPARE(status_label->textFormat(), Qt::PlainText);
    QCOMPARE(status_label->text(), QString("<b>wrong</b> pairing code"));
    // Goes through all labels in the dialog, so one added later is held to the same rule; the
    // message names the label that fails.
    for (const QLabel* shown : dialog.findChildren<QLabel*>())
        QVERIFY2(shown->textFormat() == Qt::PlainText, qPrintable(shown->objectName()));
    // Item views never read their texts as markup; the name is kept whole.
    dialog.show_found_game("<img src=x>", "10.0.0.9");
    QCOMPARE(found_games(dialog)->topLevelItem(0)->text(0), QString("<img src=x>"));
}

void TestConnectDialog::network_text_shows_its_format_characters_escaped()
{
    ui::ConnectDialog dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // A reason from the other game with a right-to-left override in it.
    dialog.set_status(QString::fromUtf8("refused: \u202Edetacer wrong code"));
    QCOMPARE(status(dialog), QString("refused: \\u202edetacer wrong code"));

    // Listed escaped; chosen, the address is what was found, and a game found
    // again by the same name updates its line.
    const QString name = QString::fromUtf8("Zwack Pliff on \u2067box\u2069");
    dialog.show_found_game(name, "192.168.1.7");
    dialog.show_found_game(name, "192.168.1.9");
    QTreeWidget* games = found_games(dialog);
    QCOMPARE(games->topLevelItemCount(), 1);
    const QTreeWidgetItem* game = games->topLevelItem(0);
    QCOMPARE(game->text(0), QString("Zwack Pliff on \\u2067box\\u2069"));
    QTest::mouseClick(games->viewport(), Qt::LeftButton, {}, games->visualItemRect(game).center());
    QCOMPARE(field(dialog, "AddressField")->text(), QString("192.168.1.9"));
    dialog.forget_found_game(name);
    QCOMPARE(games->topLevelItemCount(), 0);
}

// Q_OBJECT stands in a .cpp here, so moc's output has to be included below the class for the slots
// to be found.
QTEST_MAIN(TestConnectDialog)
#include "test_connect_dialog.moc"
