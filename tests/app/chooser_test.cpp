/*
 * Drives the device chooser through a fake port list and checks its combo box, the device windows
 * it opens and the records it keeps of them. Most tests plug sensors in, call
 * check_for_device_changes by hand in place of the timer, and pick an item, which opens a window.
 * How many sensors turn up between two checks matters: a lone one opens by itself, whereas two or
 * more are just listed. Message boxes block the call that shows them, so a ModalResponder must be
 * in place beforehand to answer.
 */
#include "AppFixture.h"
#include "ListenThread.h"
#include "LoadMainWindow.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>

namespace {

const QString no_device = QStringLiteral("No Device Found. Plug in Device.");
const QString select_device = QStringLiteral("Select Device");

class ChooserTest : public AppFixture {};

TEST_F(ChooserTest, StartsWithTheNoDeviceItemAndOpensNothingWhenItIsChosen)
{
    start_chooser();
    EXPECT_EQ(list_items(), QStringList{no_device});
    EXPECT_TRUE(chooser->window->isVisible());
    EXPECT_EQ(chooser->window->pos(), QPoint(644, 104));

    chooser->check_for_device_changes();
    chooser->devices_combo_box->setCurrentIndex(0);
    EXPECT_EQ(list_items(), QStringList{no_device});
    EXPECT_TRUE(chooser->active_devices_dictionary_list.empty());
}

TEST_F(ChooserTest, LoneSensorAtStartOpensByItselfAtTheFirstSlot)
{
    PtySensor& sensor = plug_sensor(QStringLiteral("A1"));
    start_chooser();
    // Nothing here calls check_for_device_changes, so the window can only come from a check the
    // chooser makes by itself while the wait runs the event loop.
    ASSERT_TRUE(wait_until([&] { return !chooser->active_devices_dictionary_list.empty(); }));

    // Once the plugged sensors all have windows, a single line replaces the list. It says Device
    // for one window and Devices for two.
    EXPECT_EQ(list_items(), QStringList{QStringLiteral("Displaying Connected Device")});
    DeviceWindow* window = window_for(sensor.slave_path());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->device_window->pos(), QPoint(644, 382));
    EXPECT_EQ(window->device_window->windowTitle(), sensor.slave_path() + QStringLiteral(", Serial Number: A1"));
}

TEST_F(ChooserTest, ListFollowsSensorsAndWindows)
{
    start_chooser();
    // This check sees an empty port list, so the two sensors plugged next are both new to the
    // following check.
    chooser->check_for_device_changes();
    PtySensor& first = plug_sensor(QStringLiteral("S1"));
    PtySensor& second = plug_sensor(std::nullopt);
    chooser->check_for_device_changes();

    // Two sensors between two checks: both listed, neither opens by itself.
    const QString first_item = item_for(first, QStringLiteral("S1"));
    const QString second_item = item_for(second, QStringLiteral("Unknown"));
    EXPECT_EQ(list_items(), (QStringList{select_device, first_item, second_item}));
    EXPECT_EQ(chooser->devices_combo_box->currentIndex(), 0);
    EXPECT_TRUE(chooser->active_devices_dictionary_list.empty());

    pick(first_item);
    // A sensor with an open window leaves the list, and the prompt stays at index 0 as long as
    // there is something to pick.
    EXPECT_EQ(list_items(), (QStringList{select_device, second_item}));
    EXPECT_EQ(window_for(second.slave_path()), nullptr);
    EXPECT_EQ(window_for(first.slave_path())->device_window->windowTitle(),
              first.slave_path() + QStringLiteral(", Serial Number: S1"));

    pick(second_item);
    EXPECT_EQ(list_items(), QStringList{QStringLiteral("Displaying Connected Devices")});
    EXPECT_EQ(window_for(second.slave_path())->device_window->windowTitle(),
              second.slave_path() + QStringLiteral(", Serial Number: Unknown"));

    // Closing a window lists its sensor again; it does not reopen by itself.
    window_for(first.slave_path())->device_window->close();
    // Closing the window rebuilds the list straight away, with no check in between. The second
    // sensor still has its window and stays off the list.
    EXPECT_EQ(list_items(), (QStringList{select_device, first_item}));
    EXPECT_EQ(chooser->devices_combo_box->currentIndex(), 0);
    EXPECT_EQ(window_for(first.slave_path()), nullptr);
}

TEST_F(ChooserTest, UnpluggedAndReplugged)
{
    PtySensor& sensor = plug_sensor(QStringLiteral("S1"));
    start_chooser();
    ASSERT_TRUE(wait_until([&] { return !chooser->active_devices_dictionary_list.empty(); }));
    DeviceWindow* window = window_for(sensor.slave_path());

    // This takes the port off the fake list but leaves the pty open, so the window keeps its
    // working connection.
    ports.unplug(sensor.slave_path());
    chooser->check_for_device_changes();
    EXPECT_TRUE(window->device_window->isVisible());
    EXPECT_EQ(list_items(), QStringList{QStringLiteral("Displaying Connected Device")});

    // The listing changes while the window goes on reading its port (its
    // terminal never hung up). Back under the same name: not listed.
    ports.plug(sensor.slave_path(), QStringLiteral("S1"));
    chooser->check_for_device_changes();
    EXPECT_EQ(list_items(), QStringList{QStringLiteral("Displaying Connected Device")});

    // The same serial number under a new name, while the window still reads:
    // another sensor, listed, and it can be opened in a second window.
    ports.unplug(sensor.slave_path());
    PtySensor& renamed = plug_sensor(QStringLiteral("S1"));
    chooser->check_for_device_changes();
    EXPECT_EQ(list_items(), (QStringList{select_device, item_for(renamed, QStringLiteral("S1"))}));
    // The serial number does not decide whether a sensor is already open: both windows show S1,
    // and the port name tells them apart.
    pick(item_for(renamed, QStringLiteral("S1")));
    EXPECT_EQ(chooser->active_devices_dictionary_list.size(), 2u);

    // With the sensor gone, closing both windows leaves the no-device item.
    ports.ports.clear();
    // No check runs between clearing the ports and the last expectation, so closing the windows
    // has to bring the list up to date with the empty ports.
    window_for(renamed.slave_path())->device_window->close();
    window->device_window->close();
    EXPECT_EQ(list_items(), QStringList{no_device});
}

// A sensor unplugged and plugged back while its window's failure box is open
// used to get a second window, and closing the failed one then removed the
// working one's record.
TEST_F(ChooserTest, AWindowWhoseFailureBoxIsOpenAlreadyCountsAsOpen)
{
    start_chooser();
    chooser->check_for_device_changes();
    // The path does not exist, so opening the port fails and the window shows its failure box.
    const QString missing = QStringLiteral("/dev/caldrix-no-such-port");
    ports.plug(missing, QStringLiteral("X1"));

    std::vector<std::size_t> records_while_open;
    QStringList items_while_open;
    // This runs inside the check that opened the window, because the box's own event loop is still
    // going. The two checks made here are therefore nested in that one: the first finds the port
    // gone, the second finds it back. The record must already exist by then, or the second check
    // would take the sensor for a new one and open another window.
    ModalResponder responder([&](QWidget* modal) {
        records_while_open.push_back(chooser->active_devices_dictionary_list.size());
        ports.unplug(missing);
        chooser->check_for_device_changes();
        ports.plug(missing, QStringLiteral("X1"));
        chooser->check_for_device_changes();
        items_while_open = list_items();
        qobject_cast<QMessageBox*>(modal)->accept();
    });
    chooser->check_for_device_changes();  // the lone sensor opens by itself

    // A second window on the missing port would have failed as well and shown a second box.
    EXPECT_EQ(responder.seen, 1);
    EXPECT_EQ(records_while_open, std::vector<std::size_t>{1});
    EXPECT_EQ(items_while_open, QStringList{QStringLiteral("Displaying Connected Device")});
    ASSERT_EQ(chooser->active_devices_dictionary_list.size(), 1u);

    // A working window under the same name after the failed one: closing the
    // failed one removes its own record only.
    DeviceWindow* failed = window_for(missing);
    PtySensor& sensor = plug_sensor(QStringLiteral("S1"));
    chooser->check_for_device_changes();
    pick(item_for(sensor, QStringLiteral("S1")));
    DeviceWindow* working = window_for(sensor.slave_path());
    ASSERT_NE(working, nullptr);
    // Both records now carry the same port name, so removing by name could take the wrong one. The
    // record has to be found by its window.
    chooser->active_devices_dictionary_list.back().com_port = missing;  // as if the sensor came back under it
    failed->device_window->close();
    ASSERT_EQ(chooser->active_devices_dictionary_list.size(), 1u);
    EXPECT_EQ(chooser->active_devices_dictionary_list.front().instance, working);
}

TEST_F(ChooserTest, AnotherOrderOfTheSameSensorsIsNoChange)
{
    plug_sensor(QStringLiteral("S1"));
    plug_sensor(QStringLiteral("S2"));
    start_chooser();
    chooser->check_for_device_changes();
    int rebuilds = 0;
    QObject::connect(chooser.get(), &ChooseDevice::devices_changed_signal, [&] { ++rebuilds; });
    // Choosing an item normally opens its window. With signals blocked, the index moves to the
    // second sensor and nothing opens, so a later rebuild that lost the selection would show up.
    chooser->devices_combo_box->blockSignals(true);
    chooser->devices_combo_box->setCurrentIndex(2);
    chooser->devices_combo_box->blockSignals(false);

    // The same two ports come back in the opposite order. Comparing the listings position by
    // position would report a change here.
    std::reverse(ports.ports.begin(), ports.ports.end());
    chooser->check_for_device_changes();
    EXPECT_EQ(rebuilds, 0);
    EXPECT_EQ(chooser->devices_combo_box->currentIndex(), 2);
}

TEST_F(ChooserTest, RebuildKeepsTheCurrentSensorItem)
{
    PtySensor& first = plug_sensor(QStringLiteral("S1"));
    plug_sensor(QStringLiteral("S2"));
    start_chooser();
    chooser->check_for_device_changes();
    chooser->devices_combo_box->blockSignals(true);
    chooser->devices_combo_box->setCurrentIndex(1);
    chooser->devices_combo_box->blockSignals(false);

    plug_sensor(QStringLiteral("S3"));
    chooser->check_for_device_changes();
    // The prompt and three sensors make four items. The selection must survive because it is
    // matched to its sensor, and restoring it must not open a window.
    EXPECT_EQ(chooser->devices_combo_box->count(), 4);
    EXPECT_EQ(chooser->devices_combo_box->currentText(), item_for(first, QStringLiteral("S1")));
    EXPECT_TRUE(chooser->active_devices_dictionary_list.empty());
}

TEST_F(ChooserTest, AListingFailureChangesNothing)
{
    plug_sensor(QStringLiteral("S1"));
    plug_sensor(QStringLiteral("S2"));
    start_chooser();
    chooser->check_for_device_changes();
    const QStringList before = list_items();

    // The list is emptied as well, so a check that took the failed listing for an empty one would
    // remove both sensors.
    ports.failing = true;
    ports.ports.clear();
    chooser->check_for_device_changes();
    EXPECT_EQ(list_items(), before);
    // The remembered listing must stay too, since the next check that succeeds is compared with
    // it.
    EXPECT_EQ(chooser->previous_devices_dictionary.size(), 2u);
}

TEST_F(ChooserTest, FiveSlotsThenNoneAndAFreedSlotIsReused)
{
    start_chooser();
    chooser->check_for_device_changes();
    std::vector<PtySensor*> plugged;
    // Keeping these pointers is sound because the fixture holds its sensors by unique_ptr: the
    // vector may move as it grows, the sensors do not.
    for (int i = 0; i < 6; ++i)
        plugged.push_back(&plug_sensor(QStringLiteral("S%1").arg(i)));
    chooser->check_for_device_changes();
    for (int i = 0; i < 6; ++i)
        pick(item_for(*plugged[i], QStringLiteral("S%1").arg(i)));

    // The expected corners in the order the slots are handed out, for the fixture's screen of 1920
    // by 1040.
    const std::vector<QPoint> places = {{644, 382}, {19, 104}, {1268, 104}, {19, 548}, {1268, 548}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(window_for(plugged[i]->slave_path())->device_window->pos(), places[i]) << i;
        ASSERT_TRUE(chooser->active_devices_dictionary_list[i].starting_location_on_screen.has_value());
    }
    // The sixth window still opens and gets a record, but with no slot in it.
    EXPECT_FALSE(chooser->active_devices_dictionary_list[5].starting_location_on_screen.has_value());

    window_for(plugged[1]->slave_path())->device_window->close();
    PtySensor& seventh = plug_sensor(QStringLiteral("S6"));
    chooser->check_for_device_changes();
    pick(item_for(seventh, QStringLiteral("S6")));
    // Closing the second window freed the slot at (19, 104). The next window to open takes it,
    // while the sixth one, already open without a slot, is not given it.
    EXPECT_EQ(window_for(seventh.slave_path())->device_window->pos(), places[1]);
}

TEST_F(ChooserTest, ClosingTheChooserClosesWindowsInOrderAndEndsWithStatusZero)
{
    start_chooser();
    chooser->check_for_device_changes();
    std::vector<PtySensor*> plugged;
    for (int i = 0; i < 3; ++i)
        plugged.push_back(&plug_sensor(QStringLiteral("S%1").arg(i)));
    chooser->check_for_device_changes();
    std::vector<ListenThread*> readers;
    QStringList closed;
    // Asked to stop at the first close, after which its reader was waited for.
    std::vector<bool> asked_at_first_close;
    for (int i = 0; i < 3; ++i) {
        pick(item_for(*plugged[i], QStringLiteral("S%1").arg(i)));
        DeviceWindow* window = window_for(plugged[i]->slave_path());
        // The last loop uses these pointers after the windows have closed, so a closed window must
        // not destroy its reader at once.
        readers.push_back(window->listen_thread.get());
        QObject::connect(window, &DeviceWindow::device_closed_signal, [&](const QString& port) {
            // The flags are read once, when the first window reports its close. If the readers
            // were stopped one by one, the second and third would still be connected here and the
            // result would be true, false, false.
            if (closed.isEmpty()) {
                for (ListenThread* reader : readers)
                    asked_at_first_close.push_back(!reader->com_port_connected.load());
            }
            closed << port;
        });
    }

    chooser->window->close();
    EXPECT_EQ(closed, (QStringList{plugged[0]->slave_path(), plugged[1]->slave_path(), plugged[2]->slave_path()}));
    // Every reader was asked before the first was waited for, so their last reads overlap.
    EXPECT_EQ(asked_at_first_close, (std::vector<bool>{true, true, true}));
    // The fixture's exit function stores the status and does not end the process, so the test can
    // go on and see that it was called once.
    EXPECT_EQ(exit_statuses, std::vector<int>{0});
    EXPECT_FALSE(chooser->check_devices_timer.isActive());
    EXPECT_TRUE(chooser->active_devices_dictionary_list.empty());
    for (ListenThread* reader : readers)
        EXPECT_TRUE(reader->isFinished());
}

TEST_F(ChooserTest, AboutBoxTextAndButton)
{
    start_chooser();
    QString title;
    QString text;
    QStringList buttons;
    // The texts are copied out while the box is open, because the box need not outlive the call
    // that shows it.
    ModalResponder responder([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        title = box->windowTitle();
        text = box->text();
        for (QAbstractButton* button : box->buttons())
            buttons << button->text();
        box->reject();
    });
    chooser->about_menu_button_pressed();

    EXPECT_EQ(title, QStringLiteral("Information About Caldrix"));
    EXPECT_EQ(buttons, QStringList{QStringLiteral("Ok")});
    // Splitting keeps empty lines, so the indexes below are true line numbers counted from 0,
    // blank lines included.
    const QStringList lines = text.split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 15);
    EXPECT_EQ(lines[2], QStringLiteral("Caldrix"));
    EXPECT_TRUE(lines[3].startsWith(QStringLiteral("Version ")));
    EXPECT_EQ(lines[6].size(), 84);
    EXPECT_EQ(lines[6].count(QLatin1Char('-')), 43);
    EXPECT_TRUE(lines[6].contains(QStringLiteral(" -- ")));
    // The version comes from qVersion(), the Qt library loaded at run time, so an upgrade of Qt
    // needs no change here. The trailing space is part of the expected text.
    EXPECT_EQ(lines[8],
              QStringLiteral("User interface framework uses an unmodified version of Qt ") + QLatin1String(qVersion())
                  + QLatin1Char(' '));
    EXPECT_EQ(lines[10], QStringLiteral("Thank you to Qt Group for making it open source "));
    EXPECT_EQ(lines[11], QStringLiteral("under the LGPLv3 licence"));
    // These nine blank lines and the six checked above account for all 15.
    for (int empty : {0, 1, 4, 5, 7, 9, 12, 13, 14})
        EXPECT_TRUE(lines[empty].isEmpty()) << empty;
}

TEST_F(ChooserTest, NoAboutLineWraps)
{
    start_chooser();
    QStringList wrapped;
    bool found = false;
    ModalResponder responder([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        for (QLabel* label : box->findChildren<QLabel*>()) {
            // The box may hold other labels, such as the one for its icon; the one wanted is found
            // by its text.
            if (label->text() != box->text())
                continue;
            found = true;
            const QFontMetrics metrics(label->font());
            for (const QString& line : label->text().split(QLatin1Char('\n'))) {
                // The responder acts on a box that is already open and laid out, so the label has
                // its final width. A line wider than that would be broken in two.
                if (metrics.horizontalAdvance(line) > label->contentsRect().width())
                    wrapped << line;
            }
        }
        box->reject();
    });
    chooser->about_menu_button_pressed();
    // Without this, a box whose text sat in no matching label would pass with nothing measured.
    EXPECT_TRUE(found);
    EXPECT_TRUE(wrapped.isEmpty()) << qPrintable(wrapped.join(QLatin1Char('\n')));
}

TEST_F(ChooserTest, ChecksGoOnWhileTheAboutBoxIsOpen)
{
    start_chooser();
    chooser->check_for_device_changes();
    bool opened_behind_box = false;
    ModalResponder responder([&](QWidget* modal) {
        plug_sensor(QStringLiteral("S1"));
        // The chooser's own 2000 ms timer finds it while the box stays open.
        opened_behind_box = wait_until([&] { return !chooser->active_devices_dictionary_list.empty(); });
        qobject_cast<QMessageBox*>(modal)->reject();
    });
    chooser->about_menu_button_pressed();
    EXPECT_TRUE(opened_behind_box);
    EXPECT_EQ(list_items(), QStringList{QStringLiteral("Displaying Connected Device")});
}

// Near the descriptor limit no window opens, not even a lone sensor's: a
// box says why, the sensor stays listed, and it opens once there is room.
TEST_F(ChooserTest, NearTheDescriptorLimitAWindowIsRefusedWithABox)
{
    // The edge lies between this case and the one further down: with a limit of 40, 21 open files
    // are refused and 20 are accepted.
    descriptor_use = [] { return DescriptorUse{21, 40}; };
    PtySensor& sensor = plug_sensor(QStringLiteral("S1"));
    start_chooser();
    QStringList boxes;
    ModalResponder responder([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        boxes << box->windowTitle() + QLatin1Char('|') + box->text() + QLatin1Char('|') + box->informativeText();
        box->accept();
    });
    chooser->check_for_device_changes();
    ASSERT_EQ(boxes.size(), 1);
    // Just the start is compared, which leaves the advice after the two numbers free to change.
    EXPECT_TRUE(boxes[0].startsWith(QStringLiteral("Too Many Open Files|No window was opened for %1.|Caldrix has 21 "
                                                   "files open and the system lets it open 40;")
                                        .arg(sensor.slave_path())))
        << boxes[0].toStdString();
    EXPECT_TRUE(chooser->active_devices_dictionary_list.empty());
    EXPECT_EQ(chooser->devices_combo_box->currentIndex(), 0);
    // The refused sensor is still offered under the prompt, so the user can try again without
    // plugging it in anew.
    EXPECT_EQ(list_items(), (QStringList{select_device, item_for(sensor, QStringLiteral("S1"))}));

    // Replacing the function is enough although the chooser is already running, because
    // start_chooser passed it a lambda that reads this member at each call.
    descriptor_use = [] { return DescriptorUse{20, 40}; };
    pick(item_for(sensor, QStringLiteral("S1")));
    EXPECT_NE(window_for(sensor.slave_path()), nullptr);
    EXPECT_EQ(boxes.size(), 1);
}

}  // namespace
