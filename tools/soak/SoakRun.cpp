/*
 * Drives the chooser and its device windows through openings, recordings, saves and replugs of
 * emulated sensors, and counts what goes against expectation. Everything is done on the GUI
 * thread: a step clicks or selects through timed, and pump or wait_for then lets events run so
 * that readings can arrive. Each sensor has a slot holding its current window, while open_ holds
 * all windows not yet seen to be deleted. A recording's rows are booked in the report when it
 * ends, which has to happen while its window still exists. The run ends by closing the chooser
 * with windows open, and only then collects the watchdog's findings.
 */
#include "SoakRun.h"

#include "ChooseDevice.h"
#include "ChooserList.h"
#include "DeviceWindow.h"
#include "ListenThread.h"
#include "LoadDeviceWindow.h"
#include "LoadMainWindow.h"
#include "MeasurementText.h"
#include "RecordingFunctions.h"
#include "SavedRecording.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

namespace {

// Serves both as the watchdog's limit and as the longest time a timed step or a wait_for may take
// before it is noted as a stall.
constexpr auto wait_limit = std::chrono::milliseconds(2000);
constexpr auto deadlock_bound = std::chrono::seconds(120);
// A window that shows nothing for this long is counted as one without readings.
constexpr int readings_give_up_ms = 10000;

// What the emulated sensors send, less the dropped line feed: "2x.xx\r".
bool is_whole_reading(const QString& text)
{
    const auto digit = [&](int i) { return text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'); };
    // The size is tested first, so the indexes after it are in range. "23.45\r" passes; "3.45\r",
    // with its first character cut off, does not.
    return text.size() == 6 && text[0] == QLatin1Char('2') && digit(1) && text[2] == QLatin1Char('.') && digit(3)
        && digit(4) && text[5] == QLatin1Char('\r');
}

}  // namespace

struct SoakRun::Watched {
    // Turns null by itself when the window is deleted, which is how the other methods notice that
    // it is gone.
    QPointer<DeviceWindow> window;
    // Shared with the handler connected in watch_readings, so the counter stays valid for
    // whichever of the two lives longer.
    std::shared_ptr<std::uint64_t> readings_shown = std::make_shared<std::uint64_t>(0);
    bool has_recording = false;
    // Set by save and put back to 0 when the recording ends; the rows beyond it are the unsaved
    // ones.
    std::size_t rows_in_last_save = 0;

    // Needs a living window, so callers check it first or use this before closing.
    std::size_t rows() const { return window->recording_functions->current_recorded_data_list().size(); }
};

SoakRun::SoakRun(QApplication& app, const SoakScale& scale, const QString& save_folder)
    : app_(app)
    , scale_(scale)
    , save_folder_(save_folder)
    , random_(scale.seed)
    , sensors_(scale.sensors, scale.bytes_per_second)
    , slots_(static_cast<std::size_t>(scale.sensors))
    , watchdog_(wait_limit, deadlock_bound)
{
    report_.sensors = scale.sensors;
    // The probe starts with the object, so queue delays are also measured while the chooser starts
    // and shuts down.
    QObject::connect(&queue_probe_, &QTimer::timeout, [this] { probe_queue(); });
    queue_probe_.start(50);
}

SoakRun::~SoakRun() = default;

SoakReport SoakRun::run()
{
    QElapsedTimer elapsed;
    elapsed.start();
    for (int slot = 0; slot < scale_.sensors; ++slot)
        sensors_.plug(slot, QStringLiteral("ttySOAK%1").arg(slot));
    // The last function receives the chooser's end status and merely records it, so the run goes
    // on and can report it.
    const ChooserPlatform platform{sensors_, clock_, OsKind::Posix, [] { return QSize(1920, 1040); },
                                   [this](int status) { end_statuses_.push_back(status); }};
    timed("starting the chooser", [&] { chooser_ = std::make_unique<ChooseDevice>(&app_, platform); });
    check_devices();

    // Goes on until both the openings and the replugs are reached, taking the sensors in turn:
    // with 4 sensors, visit 5 goes to slot 1.
    for (int visit_number = 0; report_.windows_opened < scale_.window_openings || report_.replugs < scale_.replugs;
         ++visit_number)
        visit(visit_number % scale_.sensors, visit_number);
    shut_down();

    queue_probe_.stop();
    watchdog_.stop();
    sensors_.unplug_all();
    // Read after the watchdog has stopped, so that the shutdown steps are included.
    report_.stalls = watchdog_.stalls();
    report_.longest_block_seconds = watchdog_.longest_block_seconds();
    report_.unexpected_dialogs = answerer_.unexpected();
    report_.end_program_statuses = end_statuses_;
    report_.seconds = static_cast<double>(elapsed.elapsed()) / 1000.0;
    return report_;
}

// A window stays open between the visits to its slot, so the other sensors' windows keep reading
// while one is being exercised. The next visit closes it and opens a new one.
void SoakRun::visit(int slot, int visit_number)
{
    std::shared_ptr<Watched>& current = slots_[static_cast<std::size_t>(slot)];
    if (current)
        close_window(*current);
    current = open_window(slot);
    if (!current)
        return;
    // Replugs keep pace with the openings, so they spread over the whole run.
    const bool replug_due = report_.replugs < scale_.replugs
        && static_cast<long long>(report_.replugs) * scale_.window_openings
            <= static_cast<long long>(scale_.replugs) * report_.windows_opened;
    // With 100 openings and 10 replugs wanted, the fourth replug is due once 30 windows have been
    // opened (3 * 100 <= 10 * 30). The count so far also picks the variant: replugs 0 and 1 keep
    // the name, 2 and 3 change it, odd ones happen while recording, and every fifth (4, 9, ...)
    // picks the sensor after it has gone.
    if (replug_due)
        replug(slot, report_.replugs % 2 == 1, report_.replugs / 2 % 2 == 0, report_.replugs % 5 == 4);
    else if (visit_number % scale_.recording_every == 0)
        recording_visit(*current);
    else
        reading_visit(*current);
}

void SoakRun::reading_visit(Watched& watched)
{
    pump(between(50, 250));
    DeviceWindow* window = watched.window;
    if (!window)
        return;
    // Both ends are included, so this happens in one visit out of four, and the unit switch below
    // in one out of seven.
    if (between(0, 3) == 0) {
        timed("pausing", [&] { window->pause_button->click(); });
        pump(between(50, 150));
        timed("continuing", [&] { window->pause_button->click(); });
    }
    if (between(0, 6) == 0) {
        switch_unit(watched, 1);
        pump(between(50, 150));
        // Back to the first unit, so that each visit leaves the window as it found it.
        switch_unit(watched, 0);
    }
}

void SoakRun::recording_visit(Watched& watched)
{
    // Four kinds take turns. Kind 0 leaves the saved recording in the window, 1 clears it, 2
    // records again and saves that too, 3 records again and clears while still recording. Kinds 1
    // and 3 save the first recording in the second unit.
    const int kind = recording_visits_++ % 4;
    begin_recording(watched);
    pump(between(500, 1500));
    if (between(0, 2) == 0) {
        save(watched);  // while recording
        pump(between(200, 500));
    }
    // Stopped before the last save, so no further row can arrive that this save would miss.
    stop_recording(watched);
    switch_unit(watched, kind % 2);  // saved in the unit chosen now
    save(watched);
    switch_unit(watched, 0);
    if (kind == 1) {
        clear_recording(watched);
    } else if (kind >= 2) {
        begin_recording(watched);
        pump(between(300, 600));
        if (kind == 2)
            finish_recording(watched);
        else
            clear_recording(watched);  // while recording, without a save
    }
}

void SoakRun::replug(int slot, bool while_recording, bool same_name, bool picked_when_gone)
{
    // A copy of the pointer, not a reference: the slot may get another window below, and closing
    // this one removes it from open_, yet it is still used here.
    std::shared_ptr<Watched> old = slots_[static_cast<std::size_t>(slot)];
    if (while_recording) {
        begin_recording(*old);
        pump(between(300, 800));
    } else {
        pump(between(100, 300));
    }
    // Noted while the sensor is plugged; it is needed afterwards to look for the old entry and to
    // reuse its name.
    const QString old_port = sensors_.port(slot);
    if (picked_when_gone)
        open_gone_sensor(slot, *old);
    timed("unplugging", [&] { sensors_.unplug(slot); });
    check_devices();
    if (list_index_of(old_port) > 0)
        ++report_.list_faults;
    // When the sensor was picked after it had gone, open_gone_sensor has already closed the
    // window, so none is left to wait.
    const bool waits = !picked_when_gone;
    if (waits && !wait_for("the window seeing its sensor gone", [&] { return old->window->waiting_for_sensor(); }))
        ++report_.reconnect_faults;
    // Taken only once the window waits for its sensor, because readings taken before that may
    // still add rows.
    const RecordingSnapshot before_gap = snapshot(*old);
    pump(between(300, 600));  // away; the window records nothing meanwhile
    if (waits && snapshot(*old) != before_gap)
        ++report_.reconnect_faults;

    const QString name =
        same_name ? QFileInfo(old_port).fileName() : QStringLiteral("ttySOAK%1-%2").arg(slot).arg(++next_name_);
    const QString port = sensors_.plug(slot, name);
    ++report_.replugs;
    check_devices();
    std::shared_ptr<Watched>& current = slots_[static_cast<std::size_t>(slot)];
    if (!waits) {
        current = open_window(slot);  // its window is gone: listed, and opened anew
        return;
    }
    // The waiting window took its sensor up at that check, under either name.
    if (list_index_of(port) > 0)
        ++report_.list_faults;
    // The window must have left its waiting state and hold the new port, which differs from the
    // old one when the name has changed.
    if (old->window->waiting_for_sensor() || old->window->com_port != port) {
        ++report_.reconnect_faults;
        return;
    }
    ++report_.reconnects;
    *old->readings_shown = 0;  // its port was opened, and cleared, again
    wait_for_readings(*old);
    if (while_recording) {
        pump(between(300, 800));
        // Checked before finish_recording ends the recording, since snapshot gives an empty result
        // without one.
        check_recording_across_gap(*old, before_gap);
        finish_recording(*old);
    }
}

SoakRun::RecordingSnapshot SoakRun::snapshot(const Watched& watched)
{
    // A window that is gone, no recording and a recording without rows all give the same empty
    // snapshot, so two of them compare as equal.
    if (!watched.window || !watched.has_recording || watched.rows() == 0)
        return {};
    const RecordedRows& rows = watched.window->recording_functions->current_recorded_data_list();
    return {rows.size(), rows.front().time_us(), rows.back().time_us()};
}

// The rows from before the gap are all there, those after it follow it, and
// none stands for the time without readings: the first row after it was read
// after the sensor came back, and the plot starts a new stretch there.
void SoakRun::check_recording_across_gap(const Watched& watched, const RecordingSnapshot& before_gap)
{
    const RecordingSnapshot now = snapshot(watched);
    const RecordedRows& rows = watched.window->recording_functions->current_recorded_data_list();
    const std::vector<std::size_t>& stretches = watched.window->recording_functions->stretch_start_rows();
    // With 40 rows before the gap, row 39 must still have the time it had then, and more than 40
    // rows must exist now.
    const bool kept = now.rows > before_gap.rows && now.first_time_us == before_gap.first_time_us
        && (before_gap.rows == 0 || rows[before_gap.rows - 1].time_us() == before_gap.last_time_us);
    // In that example a stretch must start at row 40, and its times must be later than those of
    // row 39. The search comes first, so row 40 is read only if a stretch starts there.
    const bool broken = before_gap.rows == 0
        || (std::find(stretches.begin(), stretches.end(), before_gap.rows) != stretches.end()
            && rows[before_gap.rows].time_us() > before_gap.last_time_us
            && rows[before_gap.rows].seconds_since_start() > rows[before_gap.rows - 1].seconds_since_start());
    if (!kept || !broken)
        ++report_.reconnect_faults;
}

// The sensor goes while the system still lists it, and the user picks it
// before the list catches up: the window says it cannot open the port and
// is closed again.
void SoakRun::open_gone_sensor(int slot, Watched& old)
{
    timed("hanging up", [&] { sensors_.hang_up(slot); });
    pump(between(300, 600));
    // Saves what is not yet saved before the window closes; otherwise those rows would be booked
    // as lost.
    finish_recording(old);
    close_window(old);
    const int messages = answerer_.expected_messages_seen();
    // Announced before the window opens, because the message may appear, and be answered, during
    // the opening itself.
    answerer_.expect_message(QStringLiteral("Could Not Find Device on COM Port"));
    const std::shared_ptr<Watched> failed = open_window(slot, Opening::Fails);
    ++report_.failed_opens;
    // Compared with the count from before the opening, so exactly one such message must have been
    // seen.
    if (answerer_.expected_messages_seen() != messages + 1)
        ++report_.failed_opens_unreported;
    if (failed)
        close_window(*failed);
}

void SoakRun::shut_down()
{
    // Fills the slots whose window is missing, so that the chooser closes with as many windows
    // open as possible.
    for (int slot = 0; slot < scale_.sensors; ++slot) {
        std::shared_ptr<Watched>& current = slots_[static_cast<std::size_t>(slot)];
        if (!current || !current->window)
            current = open_window(slot);
    }
    // Two windows record through the shutdown, saved once on the way.
    for (int slot = 0; slot < std::min(2, scale_.sensors); ++slot) {
        const std::shared_ptr<Watched>& watched = slots_[static_cast<std::size_t>(slot)];
        if (!watched)
            continue;
        begin_recording(*watched);
        pump(between(300, 600));
        save(*watched);
    }
    // Rows arriving here come after the last save and are booked as running at shutdown, not as
    // lost.
    pump(between(200, 400));

    timed("closing the chooser with windows open", [&] { chooser_->window->close(); });
    // Must come before the deferred deletions are sent below, because the row counts are read from
    // the windows.
    for (const std::shared_ptr<Watched>& watched : open_) {
        if (watched->window)
            end_recording(*watched, RecordingEnd::Shutdown);
    }
    if (!chooser_->active_devices_dictionary_list.empty())
        ++report_.list_faults;
    report_.windows_closed += static_cast<int>(open_.size());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The windows' pending deletions have been carried out by now, so they go before the chooser
    // does.
    timed("destroying the chooser", [&] { chooser_.reset(); });
    open_.clear();
    slots_.assign(slots_.size(), nullptr);
    pump(100);
}

std::shared_ptr<SoakRun::Watched> SoakRun::open_window(int slot, Opening opening)
{
    const QString port = sensors_.port(slot);
    // Brings the list up to date first, so that a sensor missing from it is a fault and not just a
    // late update.
    check_devices();
    const int index = list_index_of(port);
    if (index <= 0) {
        ++report_.list_faults;
        return nullptr;
    }
    QComboBox* list = chooser_->devices_combo_box;
    // Selecting the entry that is already current would emit no change signal and open nothing.
    // The list is therefore moved to entry 0 first, with its signals blocked so that this move is
    // not taken for a choice.
    if (list->currentIndex() == index) {
        const QSignalBlocker blocker(list);
        list->setCurrentIndex(0);
    }
    timed("opening a window", [&] { list->setCurrentIndex(index); });
    DeviceWindow* window = nullptr;
    for (const ActiveDevice& record : chooser_->active_devices_dictionary_list)
        if (record.com_port == port)
            window = record.instance;
    // A window with a listen thread counts as opened. Opening::Reads requires one and
    // Opening::Fails requires that there is none; anything else is a fault.
    const bool opened = window && window->listen_thread;
    if (!window || opened != (opening == Opening::Reads)) {
        ++report_.list_faults;
        return nullptr;
    }
    // Windows that were expected to fail are counted too, and close_window counts them again as
    // closed.
    ++report_.windows_opened;

    auto watched = std::make_shared<Watched>();
    watched->window = window;
    open_.push_back(watched);
    if (opening == Opening::Fails)
        return watched;
    watch_readings(*watched);
    // Markup characters, quotes and a character outside the 16-bit range test the escaping and
    // encoding of the note, which save compares with the workbook.
    window->custom_note_line_edit->setText(QStringLiteral("soak <note> & \"quotes\" \U0001F321 %1").arg(slot));
    wait_for_readings(*watched);
    return watched;
}

// Counts what the window takes from its reader. The port is cleared when it
// opens, so only the first line after an opening may be cut; the count is
// set back to 0 when the window opens its port again.
void SoakRun::watch_readings(Watched& watched)
{
    DeviceWindow* window = watched.window;
    std::shared_ptr<std::uint64_t> shown = watched.readings_shown;
    // The window is also the context object, so the connection ends when it is deleted.
    QObject::connect(window, &DeviceWindow::measurement_taken_signal, window, [this, shown](const QString& text) {
        if (text.isEmpty()) {
            ++report_.silences;
        } else if (*shown > 0 && !is_whole_reading(text)) {
            ++report_.garbled_readings;
            // At most ten samples are kept. Percent-encoding makes control characters visible: a
            // carriage return is shown as %0D.
            if (report_.garbled_samples.size() < 10)
                report_.garbled_samples << QString::fromLatin1(text.toUtf8().toPercentEncoding())
                        + QStringLiteral(" after %1 readings").arg(*shown);
        }
        ++*shown;
        ++report_.readings_shown;
    });
}

void SoakRun::wait_for_readings(const Watched& watched)
{
    const std::shared_ptr<std::uint64_t> shown = watched.readings_shown;
    // Two readings are needed because the first line may be cut; the second shows that the port is
    // really being read.
    const auto reading = [&] { return *shown >= 2; };
    // A timeout here is already noted as a stall. The window then gets up to 10 s more before it
    // is also counted as one without readings.
    if (!wait_for("first readings after the port opened", reading)) {
        QElapsedTimer more;
        more.start();
        while (!reading() && more.elapsed() < readings_give_up_ms)
            pump(10);
        if (!reading())
            ++report_.windows_without_readings;
    }
}

void SoakRun::close_window(Watched& watched)
{
    if (!watched.window)
        return;
    // Booked before the close, since the rows are read from the window and are gone with it.
    end_recording(watched, RecordingEnd::Closed);
    DeviceWindow* window = watched.window;
    // Copied now, because the window is deleted before the port is looked up in the list below.
    const QString port = window->com_port;
    timed("closing a window", [&] { window->device_window->close(); });
    ++report_.windows_closed;
    // Deleted once the event loop is back where the close came from.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The pointer is null if the window was really deleted; one that survives its close is a
    // fault.
    if (watched.window)
        ++report_.list_faults;
    open_.erase(
        std::remove_if(open_.begin(), open_.end(), [](const std::shared_ptr<Watched>& each) { return !each->window; }),
        open_.end());
    // Listed again at once when its sensor is plugged under that name.
    bool plugged = false;
    for (int slot = 0; slot < scale_.sensors; ++slot)
        plugged = plugged || sensors_.port(slot) == port;
    if (plugged && list_index_of(port) <= 0)
        ++report_.list_faults;
}

void SoakRun::begin_recording(Watched& watched)
{
    // Closes the books on a recording still held by the window; any rows of it not yet saved count
    // as lost.
    end_recording(watched, RecordingEnd::Restarted);
    timed("beginning a recording", [&] { watched.window->begin_recording_button->click(); });
    watched.has_recording = true;
    ++report_.recordings;
}

void SoakRun::stop_recording(Watched& watched)
{
    // The same button begins and stops, so it is clicked only while recording; otherwise the click
    // would start a new recording.
    if (watched.window && watched.window->record_active)
        timed("stopping a recording", [&] { watched.window->begin_recording_button->click(); });
}

void SoakRun::finish_recording(Watched& watched)
{
    if (!watched.window || !watched.has_recording)
        return;
    stop_recording(watched);
    // Saves only if rows were added since the last save. A recording without rows is therefore not
    // saved.
    if (watched.rows() != watched.rows_in_last_save)
        save(watched);
}

void SoakRun::clear_recording(Watched& watched)
{
    // Booked before the click, because clearing removes the rows that are to be counted.
    end_recording(watched, RecordingEnd::Cleared);
    timed("clearing a recording", [&] { watched.window->clear_button->click(); });
}

void SoakRun::end_recording(Watched& watched, RecordingEnd why)
{
    if (!watched.has_recording)
        return;
    const std::size_t rows = watched.rows();
    // With 120 rows and 100 in the last save, 20 are unsaved. The rows must not have become fewer
    // since that save, or the unsigned difference wraps.
    const std::size_t unsaved = rows - watched.rows_in_last_save;
    report_.rows_recorded += rows;
    if (why == RecordingEnd::Cleared)
        report_.rows_cleared_unsaved += unsaved;
    else if (why == RecordingEnd::Shutdown)
        report_.rows_running_at_shutdown += unsaved;
    else
        report_.rows_lost += unsaved;
    // A later call for the same recording returns at the top, so its rows are booked once.
    watched.has_recording = false;
    watched.rows_in_last_save = 0;
}

void SoakRun::save(Watched& watched)
{
    DeviceWindow* window = watched.window;
    // Counted before the click, because a recording may still be running and grow while the dialog
    // is handled. Only these first rows are expected in the workbook.
    const std::size_t rows = watched.rows();
    const bool fahrenheit = is_fahrenheit_text(window->temperature_unit_selection->currentText());
    const QString note = window->custom_note_line_edit->text();
    const QString path = QStringLiteral("%1/recording-%2.xlsx").arg(save_folder_).arg(report_.saves + 1);
    // Handed over before the click: the dialog runs its own event loop inside the click, and the
    // answerer fills in the path there.
    answerer_.save_next_to(path);
    timed("saving a recording", [&] { window->save_button->click(); });
    ++report_.saves;
    report_.rows_recorded_at_saves += rows;
    watched.rows_in_last_save = rows;

    const SavedRecordingCheck check =
        check_saved_recording(path, window->recording_functions->current_recorded_data_list(), rows, fahrenheit,
                              window->serial_number.value_or(QString()), note);
    report_.rows_saved += check.rows_read;
    report_.rows_differing += check.rows_differing;
    report_.labels_differing += check.labels_differ ? 1 : 0;
    if (!check.problem.empty())
        report_.unexpected_dialogs
            << QStringLiteral("saved workbook %1: %2").arg(path, QString::fromStdString(check.problem));
    // Removed once it has been compared, so the workbooks of a long run do not pile up.
    QFile::remove(path);
}

void SoakRun::switch_unit(Watched& watched, int index)
{
    if (watched.window)
        timed("switching the unit", [&] { watched.window->temperature_unit_selection->setCurrentIndex(index); });
}

int SoakRun::list_index_of(const QString& port) const
{
    const QComboBox* list = chooser_->devices_combo_box;
    // Starts at 1, so entry 0 is never taken for a sensor. Callers test for an index above 0,
    // which the -1 for a port not found fails too.
    for (int i = 1; i < list->count(); ++i) {
        const QVariant data = list->itemData(i);
        if (data.canConvert<DeviceEntry>() && data.value<DeviceEntry>().com_port == port)
            return i;
    }
    return -1;
}

// What the chooser's timer does every 2 s, done at once after a change.
void SoakRun::check_devices()
{
    timed("checking the sensors", [&] { chooser_->check_for_device_changes(); });
}

void SoakRun::timed(const char* step, const std::function<void()>& action)
{
    // Compared again after the action to tell whether the watchdog has noted this step itself. A
    // dialog open for 3 s keeps events running, so the number may stay the same, and the step is
    // then noted here, once.
    const std::size_t stalls_before = watchdog_.stalls().size();
    watchdog_.step(step);
    QElapsedTimer timer;
    timer.start();
    action();
    const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    // A step that blocked is kept by the watchdog already; one that waited
    // in a nested event loop (a dialog) is kept here.
    if (seconds > std::chrono::duration<double>(wait_limit).count() && watchdog_.stalls().size() == stalls_before)
        watchdog_.note_stall(step, seconds);
    // Keeps a block that happens while events are pumped from being put down to the step that has
    // just ended.
    watchdog_.step("between steps");
}

void SoakRun::pump(int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

bool SoakRun::wait_for(const char* step, const std::function<bool()>& condition)
{
    QElapsedTimer timer;
    timer.start();
    // The condition is tested before the time, so one that already holds returns at once without
    // handling events.
    while (!condition()) {
        if (timer.elapsed() > wait_limit.count()) {
            watchdog_.note_stall(step, static_cast<double>(timer.elapsed()) / 1000.0);
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

int SoakRun::between(int low, int high)
{
    // Both ends are included and low must not exceed high. The generator is seeded from the scale,
    // so the sequence of draws depends on the seed and on the order of the calls.
    return std::uniform_int_distribution<int>(low, high)(random_);
}

// A queued call made now runs once the GUI thread has handled every event
// queued before it, the readings of all windows among them.
void SoakRun::probe_queue()
{
    // Captured by value below, because the queued call runs after this method has returned; the
    // copy keeps the starting time.
    QElapsedTimer queued;
    queued.start();
    QMetaObject::invokeMethod(
        &queue_probe_,
        [this, queued] { report_.longest_queue_delay_ms = std::max(report_.longest_queue_delay_ms, queued.elapsed()); },
        Qt::QueuedConnection);
}
