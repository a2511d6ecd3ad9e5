#include "AppFixture.h"
#include "RecordingFunctions.h"
#include "RecordingJournal.h"

#include <QDir>
#include <QPushButton>
#include <chrono>

namespace {

using namespace std::chrono_literals;

// The session manager's commit-data request comes for checkpoints and for
// logouts that may yet be cancelled; the session's quit comes only at its end.
class SessionEndTest : public AppFixture {
protected:
    void SetUp() override
    {
        // Rows reach the disk only an hour after the last flush unless asked.
        journals = std::make_unique<JournalStore>(data_folder.filePath(QStringLiteral("recordings")), 1h);
        PtySensor& sensor = plug_sensor(QStringLiteral("E1"));
        start_chooser();
        chooser->check_for_device_changes();
        window = window_for(sensor.slave_path());
        ASSERT_NE(window, nullptr);
        window->begin_recording_button->click();
        record_a_row();
    }

    std::size_t recorded() const { return window->recording_functions->current_recorded_data_list().size(); }

    void record_a_row()
    {
        clock.advance_us(2'000'000);
        window->update_gui_with_latest_data(QStringLiteral("21.5"), clock.monotonic_us());
    }

    DeviceWindow* window = nullptr;
};

TEST_F(SessionEndTest, ACommitDataRequestFlushesAndEndsNothingAndTheQuitThatMayFollowAsksNothing)
{
    // A journal of the same store whose first flush is done and second is an hour away.
    auto other =
        journals->start(JournalHeader{clock.now_us(), QStringLiteral("E2"), QStringLiteral("p"), {}}, QString());
    ASSERT_TRUE(wait_until([&] { return other->sync_count() == 1; }));
    other->append(RecordedRow(clock.now_us(), 0.0, 20.0));
    ModalResponder no_box([](QWidget* modal) { modal->close(); });

    chooser->session_commits_data();
    EXPECT_TRUE(wait_until([&] { return other->sync_count() == 2; }));
    EXPECT_TRUE(exit_statuses.empty());
    ASSERT_EQ(chooser->active_devices_dictionary_list.size(), 1u);
    EXPECT_TRUE(window->record_active);
    const std::size_t before = recorded();
    record_a_row();
    EXPECT_EQ(recorded(), before + 1);

    // A checkpoint may come again; still nothing ends.
    chooser->session_commits_data();
    EXPECT_TRUE(exit_statuses.empty());

    QEvent quit(QEvent::Quit);
    QCoreApplication::sendEvent(qApp, &quit);
    EXPECT_EQ(exit_statuses, std::vector<int>{0});
    EXPECT_TRUE(chooser->active_devices_dictionary_list.empty());
    EXPECT_EQ(no_box.seen, 0);
    // The window's journal stays beside the other one for the next start.
    EXPECT_EQ(QDir(journal_folder()).entryList(QDir::Files).size(), 2);
}

}  // namespace
