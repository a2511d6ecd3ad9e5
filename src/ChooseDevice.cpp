/*
 * Watches the serial ports for sensors, offers those without a window in a combo box and opens a
 * DeviceWindow for the one chosen. check_for_device_changes drives this: it lists the ports, lets
 * waiting windows reconnect, and emits devices_changed_signal when the ports or the open windows
 * have changed, on which the combo box is refilled. active_devices_dictionary_list is the state
 * shared by nearly all of it: device_selected adds a record, device_closed_signal_received removes
 * it, and placement, list filling and shutdown read it. Closing the chooser, a termination request
 * and the session's end all lead to end_program.
 */
#include "ChooseDevice.h"

#include "SensorSettings.h"

#include "ChooserList.h"
#include "CompareSensors.h"
#include "DeviceWindow.h"
#include "JournalStore.h"
#include "LoadDeviceWindow.h"
#include "LoadMainWindow.h"
#include "PublishDialog.h"
#include "PublishingService.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QSysInfo>
#include <algorithm>
#include <iostream>

namespace {

// A message box wraps a text wider than half the screen (500 px at most);
// its label is given room for the widest line so that no line wraps.
void keep_lines_whole(QMessageBox& box)
{
    // Polishing applies the style and its font to the box; measured earlier, the lines could come
    // out in another font's width.
    box.ensurePolished();
    for (QLabel* label : box.findChildren<QLabel*>()) {
        // The box has other labels, such as the one for its icon; the label to widen is found by
        // its text.
        if (label->text() != box.text())
            continue;
        const QFontMetrics metrics(label->font());
        int widest = 0;
        for (const QString& line : box.text().split(QLatin1Char('\n')))
            widest = std::max(widest, metrics.horizontalAdvance(line));
        label->setMinimumWidth(widest + 2 * label->margin());
    }
}

}  // namespace

// check_for_device_changes compares whole lists with this. The port name counts, so a window that
// moved to another port is a change even though the window is the same.
bool operator==(const ActiveDevice& a, const ActiveDevice& b)
{
    return a.com_port == b.com_port && a.instance == b.instance
        && a.starting_location_on_screen == b.starting_location_on_screen;
}

// The screen is looked up at each call, not once here, so a changed primary screen or resolution
// is followed. Without a screen the size is an invalid QSize.
std::function<QSize()> primary_screen_available_size()
{
    return [] {
        const QScreen* screen = QGuiApplication::primaryScreen();
        return screen ? screen->availableGeometry().size() : QSize();
    };
}

// Makes the running exec() return with this status; while no event loop runs, the call has no
// effect.
std::function<void(int)> quit_application()
{
    return [](int status) { QCoreApplication::exit(status); };
}

ChooseDevice::ChooseDevice(QApplication* main_app, const ChooserPlatform& chooser_platform, QWidget* parent)
    : QMainWindow(parent)
    , app(main_app)
    , platform(chooser_platform)
    , com_port_connection(chooser_platform.ports)
{
    // QOverload<> picks the closeEvent without arguments, which asks about unsaved recordings,
    // over the QWidget handler of the same name.
    connect(app, &QGuiApplication::lastWindowClosed, this, QOverload<>::of(&ChooseDevice::closeEvent));

    window = std::make_unique<LoadMainWindow>();
    devices_combo_box = window->findChild<QComboBox*>(QStringLiteral("devices_combo_box"));
    connect(devices_combo_box, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ChooseDevice::device_selected);

    position_on_screen();
    window->show();
    // The chooser's visible window is an object of its own, so its close event does not reach this
    // object's handlers and has to be caught in eventFilter.
    window->installEventFilter(this);

    auto* action_about = window->findChild<QAction*>(QStringLiteral("action_about"));
    connect(action_about, &QAction::triggered, this, &ChooseDevice::about_menu_button_pressed);
    connect(window->findChild<QAction*>(QStringLiteral("action_compare_sensors")), &QAction::triggered, this,
            &ChooseDevice::compare_sensors_menu_button_pressed);
    auto* help_menu = window->findChild<QMenu*>(QStringLiteral("menuHelp"));
    // Below "About . . .", after the one separator that the form may already have.
    const QList<QAction*> entries = help_menu->actions();
    if (std::none_of(entries.begin(), entries.end(), [](const QAction* entry) { return entry->isSeparator(); }))
        help_menu->addSeparator();
    connect(help_menu->addAction(QStringLiteral("Publish to MQTT\u2026")), &QAction::triggered, this,
            &ChooseDevice::publish_menu_button_pressed);
    add_publishing_line();

    connect(this, &ChooseDevice::devices_changed_signal, this, &ChooseDevice::devices_changed_signal_received);
    // Fills the list once from empty dictionaries, so the combo box has its content before the
    // first port search. The slot has to be connected by then.
    emit devices_changed_signal(DeviceDictionary(), DeviceDictionary());

    // The first search runs as soon as the event loop does, instead of two seconds later with the
    // timer's first tick.
    QTimer::singleShot(0, this, &ChooseDevice::check_for_device_changes);
    connect(&check_devices_timer, &QTimer::timeout, this, &ChooseDevice::check_for_device_changes);
    check_devices_timer.setInterval(2000);
    check_devices_timer.start();
}

ChooseDevice::~ChooseDevice()
{
    // The chooser window goes before the device windows (Qt children of this
    // object), each of which stops and joins its reader on destruction; they
    // go before the members, since their links use the reading collector.
    window.reset();
    // findChildren returns a list of its own, so deleting the children while walking it is fine.
    // Direct children are enough, as device_selected makes this object their parent.
    for (DeviceWindow* device_window : findChildren<DeviceWindow*>(QString(), Qt::FindDirectChildrenOnly))
        delete device_window;
}

QSize ChooseDevice::chooser_size() const
{
    return window->size();
}

void ChooseDevice::position_on_screen()
{
    window->move(to_whole_pixels(chooser_location(platform.available_screen_size(), chooser_size())));
}

// Works from the places where windows were first put, not from where the user has moved them
// since. The result can be empty, and device_selected then leaves the new window where it is.
std::optional<ScreenLocation> ChooseDevice::determine_location_of_next_window() const
{
    std::vector<std::optional<ScreenLocation>> taken;
    taken.reserve(active_devices_dictionary_list.size());
    for (const ActiveDevice& record : active_devices_dictionary_list)
        taken.push_back(record.starting_location_on_screen);
    return next_window_location(platform.available_screen_size(), chooser_size(), taken);
}

// Runs from the timer and also directly after a window opens or closes, so the list follows at
// once. It can be entered again from within its own signal, when a slot opens a window.
void ChooseDevice::check_for_device_changes()
{
    DeviceDictionary found_now;
    try {
        found_now = com_port_connection.search_for_connected_devices();
    } catch (const port_listing_error&) {
        return;  // this check changes nothing; the next one tries again
    }
    reconnect_waiting_windows(found_now);
    if (found_now != previous_devices_dictionary
        || active_devices_dictionary_list != previous_active_devices_dictionary_list) {
        // The new list is stored before the signal goes out because the slot may select a lone
        // sensor, and device_selected comes back here. That inner check then compares against
        // found_now and does not take the sensor for newly appeared a second time.
        const DeviceDictionary found_before = previous_devices_dictionary;
        previous_devices_dictionary = found_now;
        emit devices_changed_signal(found_now, found_before);
    }
    previous_devices_dictionary = found_now;
    // Copied after the emission, so a window that a slot opened meanwhile is already included and
    // does not count as a change at the next check.
    previous_active_devices_dictionary_list = active_devices_dictionary_list;
}

// Pairs the index of a waiting window's record with the device it should read again. It changes
// nothing, so both reconnecting and list filling can ask it. The indices hold only as long as
// active_devices_dictionary_list keeps its records.
std::vector<std::pair<std::size_t, DeviceEntry>>
ChooseDevice::returning_sensors(const DeviceDictionary& found_now) const
{
    std::vector<WaitingSensor> waiting;
    // Matches count among the waiting windows alone, so their record indices are noted here. With
    // record 0 reading and records 1 and 2 waiting this holds 1 and 2, and a match with
    // waiting_index 0 means record 1.
    std::vector<std::size_t> record_of_waiting;
    QStringList ports_being_read;
    for (std::size_t i = 0; i < active_devices_dictionary_list.size(); ++i) {
        const ActiveDevice& record = active_devices_dictionary_list[i];
        if (record.instance->waiting_for_sensor()) {
            waiting.push_back({record.com_port, record.instance->serial_number});
            record_of_waiting.push_back(i);
        } else {
            ports_being_read << record.com_port;
        }
    }
    std::vector<std::pair<std::size_t, DeviceEntry>> returning;
    for (const ReturningSensor& match : match_returning_sensors(waiting, found_now, ports_being_read))
        returning.emplace_back(record_of_waiting[match.waiting_index], match.device);
    return returning;
}

// Before the comparison, so a window that reads again under another port
// name counts as a change and the list is rebuilt without its sensor.
void ChooseDevice::reconnect_waiting_windows(const DeviceDictionary& found_now)
{
    for (const auto& [record_index, device] : returning_sensors(found_now)) {
        ActiveDevice& record = active_devices_dictionary_list[record_index];
        // The record takes the new port name only once the window has reconnected. Otherwise it
        // keeps the old one, and the next check tries again if the window still waits.
        if (record.instance->reconnect(device.com_port))
            record.com_port = device.com_port;
    }
}

void ChooseDevice::devices_changed_signal_received(const DeviceDictionary& found_now,
                                                   const DeviceDictionary& found_before)
{
    connected_devices_dictionary = found_now;
    load_connected_devices_to_combo_box(found_now, found_before);
}

// Starts from the ports found and takes out those that belong to a window; build_chooser_list
// turns the rest into entries and says which of them is to be current.
void ChooseDevice::load_connected_devices_to_combo_box(const DeviceDictionary& found_now,
                                                       const DeviceDictionary& found_before)
{
    // Read before the combo box is cleared, since clearing loses the text by which the earlier
    // choice is recognised.
    const QString previous_current_text = devices_combo_box->currentText();
    DeviceDictionary sensors_to_show = found_now;
    for (const ActiveDevice& record : active_devices_dictionary_list) {
        // A waiting window does not hold its old port, so another sensor plugged in there stays on
        // offer.
        if (!record.instance->waiting_for_sensor())
            sensors_to_show.remove(record.com_port);
    }
    // A sensor whose window waits for it is that window's, even while its
    // port will not open yet.
    for (const auto& returning : returning_sensors(found_now))
        sensors_to_show.remove(returning.second.com_port);

    const ChooserList list = build_chooser_list(sensors_to_show, active_devices_dictionary_list.size(),
                                                previous_current_text, platform.os_kind, sensor_names());
    {
        // Clearing and refilling change the current index. Unblocked, those changes would reach
        // device_selected and could open a window nobody asked for.
        const QSignalBlocker blocker(devices_combo_box);
        devices_combo_box->clear();
        for (const ChooserListItem& item : list.items) {
            // An entry without a device gets no item data, and by that device_selected knows to
            // ignore it.
            if (item.device)
                devices_combo_box->addItem(item.text, QVariant::fromValue(*item.device));
            else
                devices_combo_box->addItem(item.text);
        }
        devices_combo_box->setCurrentIndex(list.current_index);
    }

    // Done after the blocker has gone, so that this change does reach device_selected and opens
    // the lone sensor's window without a click. Entry 1 is the first below the top entry, which
    // device_selected ignores.
    if (lone_sensor_just_appeared(found_now, found_before, active_devices_dictionary_list.size()))
        devices_combo_box->setCurrentIndex(1);
}

// The returned function captures the settings store's pointer and reads the name at each call, so
// a renamed sensor shows its new name at the next refill. The store must outlive the function.
SensorNames ChooseDevice::sensor_names() const
{
    if (!platform.sensor_settings)
        return {};
    return [store = platform.sensor_settings](const DeviceEntry& device) {
        return store->read(sensor_key(device.com_port, device.serial_number)).name;
    };
}

void ChooseDevice::device_selected()
{
    // Index 0 is not a sensor and -1 means that nothing is selected.
    const int index = devices_combo_box->currentIndex();
    if (index <= 0)
        return;
    const QVariant item_data = devices_combo_box->itemData(index);
    if (!item_data.canConvert<DeviceEntry>())
        return;
    // A copy, because the check at the end of this method can rebuild the combo box and with it
    // the item data.
    const DeviceEntry device = item_data.value<DeviceEntry>();
    if (refuse_window_without_descriptors(device))
        return;

    // This object becomes the parent, so a window still open at the end is deleted in the
    // destructor; one that closes earlier is deleted in device_closed_signal_received.
    auto* device_window = new DeviceWindow(
        this, device.com_port, device.serial_number, app,
        DevicePlatform{platform.clock, platform.os_kind, platform.journals, platform.descriptor_use, platform.settings,
                       platform.sensor_settings, platform.notifier, platform.publishing, &reading_collector});
    connect(device_window, &DeviceWindow::device_closed_signal, this, &ChooseDevice::device_closed_signal_received);
    connect(device_window, &DeviceWindow::compare_sensors_requested, this,
            &ChooseDevice::compare_sensors_menu_button_pressed);

    // Worked out before the new record is added, or the window's own place would be among those
    // taken.
    const std::optional<ScreenLocation> location = determine_location_of_next_window();
    if (location)
        device_window->device_window->move(to_whole_pixels(*location));
    // Recorded before the port opens: checks that run while its failure box
    // is open must not offer the sensor again.
    active_devices_dictionary_list.push_back({device.com_port, device_window, location});
    device_window->open_port();
    // Takes the sensor off the list now rather than at the next tick, up to two seconds later.
    check_for_device_changes();
}

// Returns true when the window must not be opened, after telling the user. device_selected asks
// before it creates anything, so a refusal leaves nothing to undo.
bool ChooseDevice::refuse_window_without_descriptors(const DeviceEntry& device)
{
    const DescriptorUse use = platform.descriptor_use();
    if (has_descriptor_room(use, descriptors_per_window))
        return false;
    {
        const QSignalBlocker blocker(devices_combo_box);
        // Back to the top entry, because choosing the same sensor again would otherwise be no
        // change of index and send no signal.
        devices_combo_box->setCurrentIndex(0);
    }
    QMessageBox refusal(QMessageBox::Warning, QStringLiteral("Too Many Open Files"),
                        QStringLiteral("No window was opened for %1.").arg(device.com_port), QMessageBox::Ok,
                        window.get());
    refusal.setTextFormat(Qt::PlainText);
    refusal.setInformativeText(
        QStringLiteral("Caldrix has %1 files open and the system lets it open %2; a sensor window needs a few more. "
                       "Close a sensor window, or raise the limit of open files (ulimit -n) and start Caldrix again.")
            .arg(use.open)
            .arg(use.limit));
    refusal.exec();
    return true;
}

void ChooseDevice::device_closed_signal_received(const QString&)
{
    // The window that closed, not the port name: two windows may have held
    // the same port name over time.
    const QObject* closing = sender();
    const auto record = std::find_if(active_devices_dictionary_list.begin(), active_devices_dictionary_list.end(),
                                     [&](const ActiveDevice& active) { return active.instance == closing; });
    if (record != active_devices_dictionary_list.end()) {
        // Fetched before the erase, which makes the iterator invalid.
        DeviceWindow* closed = record->instance;
        active_devices_dictionary_list.erase(record);
        // Its reader has been joined and its port closed; the object can go
        // once the emission that brought us here has unwound.
        closed->deleteLater();
    }
    check_for_device_changes();
}

// Returning true stops the event here. Quit events of the application arrive only after
// session_commits_data has installed this filter on it.
bool ChooseDevice::eventFilter(QObject* watched, QEvent* event)
{
    // The session's quit would close each window in turn, and a device
    // window with unsaved rows would ask, with no one left to answer.
    if (watched == app && event->type() == QEvent::Quit) {
        end_keeping_recordings();
        return true;
    }
    if (watched == window.get() && event->type() == QEvent::Close) {
        // A close event starts out accepted, which lets the window close. After a Cancel it is
        // ignored, and the chooser stays open.
        if (!closeEvent())
            event->ignore();
        return true;
    }
    return false;
}

// Returns false when the user cancelled at an unsaved recording and the program goes on.
bool ChooseDevice::closeEvent()
{
    return end_program(UnsavedRecordings::Ask);
}

// For endings that cannot wait for an answer: no window is asked about, so end_program cannot be
// cancelled on this path.
void ChooseDevice::end_keeping_recordings()
{
    end_program(UnsavedRecordings::KeepJournals);
}

void ChooseDevice::session_commits_data()
{
    // Flushed first, so that the rows are handed over before the session goes on to end.
    if (platform.journals)
        platform.journals->flush_now();
    // Watching the application's events costs a call per event, so only
    // once a session's end may come.
    if (!session_may_end_)
        app->installEventFilter(this);
    session_may_end_ = true;
}

// Asks about unsaved recordings where wanted, then closes what is left and ends the event loop
// with status 0. It returns false on Cancel, with the windows settled so far already closed and
// the others untouched.
bool ChooseDevice::end_program(UnsavedRecordings unsaved)
{
    // No timed check should search ports or reconnect windows while questions are open or windows
    // are closing.
    if (check_devices_timer.isActive())
        check_devices_timer.stop();
    // A copy, since a closing window's signal erases its record from the member list, which would
    // upset a loop over that list.
    const std::vector<ActiveDevice> open_windows = active_devices_dictionary_list;
    // A window is asked about in turn and, once settled, goes at once, so a
    // later Cancel keeps only the windows not yet settled.
    if (unsaved == UnsavedRecordings::Ask)
        for (const ActiveDevice& record : open_windows) {
            // Nothing to ask here; the window stays open until the second pass, so it survives a
            // Cancel at a later one.
            if (!record.instance->has_unsaved_rows())
                continue;
            if (!record.instance->settle_unsaved_recording()) {
                // The program goes on, so the regular port checks must too.
                check_devices_timer.start();
                return false;
            }
            record.instance->close_device();
        }
    // The rest stop at once: each reader may be inside a read of up to 0.1 s.
    const std::vector<ActiveDevice> remaining = active_devices_dictionary_list;
    // Asking all readers before closing the first window lets their waits overlap: three windows
    // take about 0.1 s together instead of up to 0.3 s one after the other.
    for (const ActiveDevice& record : remaining)
        record.instance->ask_reader_to_stop();
    for (const ActiveDevice& record : remaining)
        record.instance->close_device();
    platform.end_program(0);
    return true;
}

// qVersion() names the Qt library loaded at run time, which can differ from the one compiled
// against.
QString about_text()
{
    const QStringList lines = {
        QString(),
        QString(),
        QStringLiteral("Caldrix"),
        QStringLiteral("Version " CALDRIX_VERSION),
        QString(),
        QString(),
        QStringLiteral("- - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - -- - - - - - - -"),
        QString(),
        QStringLiteral("User interface framework uses an unmodified version of ") + QStringLiteral("Qt ")
            + QLatin1String(qVersion()) + QLatin1Char(' '),
        QString(),
        QStringLiteral("Thank you to Qt Group for making it open source "),
        QStringLiteral("under the LGPLv3 licence"),
        QString(),
        QString(),
        QString(),
    };
    return lines.join(QLatin1Char('\n'));
}

void ChooseDevice::about_menu_button_pressed()
{
    QMessageBox about(QMessageBox::Information, QStringLiteral("Information About Caldrix"), about_text(),
                      QMessageBox::NoButton, window.get());
    // The reject role lets Escape close the box as well.
    about.addButton(QStringLiteral("Ok"), QMessageBox::RejectRole);
    keep_lines_whole(about);
    about.exec();
}

// The comparison window is made at the first request and then kept, so later requests bring the
// same one back.
void ChooseDevice::compare_sensors_menu_button_pressed()
{
    if (!compare_sensors) {
        // The function reads the records at each call, so the comparison window gets the windows
        // open at that moment and not those open when it was made.
        compare_sensors = new CompareSensors(this, [this] {
            std::vector<DeviceWindow*> open;
            for (const ActiveDevice& record : active_devices_dictionary_list)
                open.push_back(record.instance);
            return open;
        });
        // Every window opened or closed changes the list of open windows, so the check tells of it.
        connect(this, &ChooseDevice::devices_changed_signal, compare_sensors, &CompareSensors::open_windows_changed);
    }
    compare_sensors->show();
    // show() alone does nothing for a window that is already visible behind others; it has to be
    // raised and given the focus.
    compare_sensors->raise();
    compare_sensors->activateWindow();
}

void ChooseDevice::add_publishing_line()
{
    if (!platform.publishing)
        return;
    // Under the list, across its width; the form's own widgets stay where they are.
    publishing_line = new QLabel(window->centralWidget());
    publishing_line->setObjectName(QStringLiteral("publishing_line"));
    publishing_line->setTextFormat(Qt::PlainText);
    const QRect list = devices_combo_box->geometry();
    // bottom() is the list's last pixel row: for a list at y 40 and 30 high it is 69, so the line
    // starts at 77.
    publishing_line->setGeometry(list.x(), list.bottom() + 8, list.width(), publishing_line->sizeHint().height());
    const auto show_state = [this] {
        publishing_line->setText(QStringLiteral("MQTT: ") + platform.publishing->state_line());
    };
    // Shown once directly, as the first state change may be long in coming.
    show_state();
    // A child added to a window that is already visible stays hidden until it is shown itself.
    publishing_line->show();
    publishing_line_pace = std::make_unique<FramePacer>(show_state, publishing_line_pace_ms);
    // The label is the context object, so the connection ends with it. State changes go through
    // the pacer instead of setting the text directly.
    connect(platform.publishing, &PublishingService::state_changed_signal, publishing_line,
            [this] { publishing_line_pace->request(); });
}

void ChooseDevice::publish_menu_button_pressed()
{
    // The settings are read afresh for each dialog, so it opens with what is stored now; after a
    // Cancel nothing is written.
    PublishDialog dialog(read_publish_settings(platform.settings_path, QSysInfo::machineHostName(), std::cerr),
                         window.get());
    if (dialog.exec() != QDialog::Accepted)
        return;
    store_publish_dialog(dialog, platform.settings_path,
                         [parent = QPointer<QWidget>(window.get())](const QString& error) {
                             // An empty error means that the password was kept. The QPointer turns
                             // null when the chooser window is destroyed, and then no box is
                             // shown.
                             if (error.isEmpty() || !parent)
                                 return;
                             QMessageBox failure(QMessageBox::Warning, QStringLiteral("Password Not Kept"),
                                                 QStringLiteral("The keyring did not keep the password: %1").arg(error),
                                                 QMessageBox::Ok, parent);
                             // The error text comes from outside this code; as plain text, markup
                             // characters in it show as they are.
                             failure.setTextFormat(Qt::PlainText);
                             failure.exec();
                         });
}
