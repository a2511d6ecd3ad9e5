/*
 * Drives a LiveDisplay over real Qt widgets and checks the label texts, the greying and the hiding
 * that follow from readings and link events. The fixture builds the widgets and the display, and
 * its read() stands for one reading reaching the screen. Each test then walks the display through
 * link states in order, so later expectations depend on the calls before them. The last test
 * counts layout events to keep the cost of a new reading low.
 */
#include "LiveDisplay.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// The display's widgets as the form places them, without the rest of the form.
class LiveDisplayTest : public ::testing::Test {
protected:
    LiveDisplayTest()
    {
        panel->setGeometry(240, 0, 201, 90);
        reading->setGeometry(0, 20, 201, 61);
        QFont font = reading->font();
        font.setPointSize(30);
        reading->setFont(font);
        paused->setGeometry(60, 0, 61, 16);
        units.addItems({QStringLiteral("Celcius"), QStringLiteral("Fahrenheit")});
    }

    // Ticks the frame by hand after the reading arrives, so the label can be checked at once,
    // without a timer or a running event loop.
    void read(const QString& text)
    {
        display.reading_arrived(text, 0);
        display.frame().tick();
    }

    // Order matters: members are built from top to bottom and destroyed in reverse, so the display
    // goes before the widgets it was given pointers to. The form owns the panel and, through it,
    // both labels.
    QWidget form;
    QWidget* panel = new QWidget(&form);
    QLabel* reading = new QLabel(panel);
    QLabel* paused = new QLabel(QStringLiteral("Paused"), panel);
    QComboBox units;
    LiveDisplay display{reading, paused, &units, OsKind::Posix};
};

// A lost link greys the last reading, also when silence emptied the display
// since; a reopen that fails keeps it and says why.
TEST_F(LiveDisplayTest, TheLastReadingStaysGreyedWhileTheSensorIsAway)
{
    read(QStringLiteral("19.5\r"));
    read(QString());  // silence
    ASSERT_EQ(reading->text(), QString());

    // The label is empty by now, so the 19.50 expected next can't come from the label's own text;
    // the display has to have kept the last reading.
    display.link_lost();
    EXPECT_EQ(reading->text(), QStringLiteral("19.50 \u00b0C"));
    EXPECT_FALSE(reading->isEnabled());
    EXPECT_EQ(display.link_state_label()->text(), QStringLiteral("Sensor disconnected"));

    struct Case {
        QString reason;
        QString link_state;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("Permission error while locking the device"), QStringLiteral("Reconnecting\u2026 (port busy)")},
        {QStringLiteral("Permission denied"), QStringLiteral("Reconnecting\u2026 (no access)")},
        {QStringLiteral("No such file or directory"), QStringLiteral("Reconnecting\u2026")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason.toStdString());
        display.reopen_failed(c.reason);
        EXPECT_EQ(display.link_state_label()->text(), c.link_state);
        // No layout widens the label, so the longest state text must fit the width it already has.
        EXPECT_LE(display.link_state_label()->fontMetrics().horizontalAdvance(c.link_state),
                  display.link_state_label()->contentsRect().width());
        EXPECT_EQ(reading->text(), QStringLiteral("19.50 \u00b0C"));
        EXPECT_FALSE(reading->isEnabled());
    }

    display.link_back();
    EXPECT_TRUE(display.link_state_label()->isHidden());
    EXPECT_EQ(reading->text(), QString()) << "no stale reading as live";
    EXPECT_TRUE(reading->isEnabled());
}

TEST_F(LiveDisplayTest, APortThatDidNotOpenIsSaidInTheDisplaysPlace)
{
    display.link_not_open(QStringLiteral("Device or resource busy"));
    EXPECT_EQ(display.link_state_label()->text(), QStringLiteral("Sensor not open"));
    EXPECT_FALSE(display.link_state_label()->isHidden());
    EXPECT_EQ(reading->text(), QStringLiteral("Port busy"));
    EXPECT_FALSE(reading->isEnabled());
    // Asking for the paused mark while the port is not open must leave it hidden.
    display.show_paused(true);
    EXPECT_TRUE(paused->isHidden());

    display.link_back();
    read(QStringLiteral("21"));
    EXPECT_EQ(reading->text(), QStringLiteral("21.00 \u00b0C"));
    EXPECT_TRUE(reading->isEnabled());
}

}  // namespace

// Readings come thirty times a second per window; nothing lays the form out,
// so a new text must not ask the display's panel for a layout each time.
TEST_F(LiveDisplayTest, ANewReadingAsksNoLayoutOfTheForm)
{
    struct LayoutRequests : QObject {
        int count = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            // The comparison adds 1 for a layout request and 0 for other events; returning false
            // lets the event go on to the panel.
            count += event->type() == QEvent::LayoutRequest;
            return false;
        }
    } layout_requests;
    form.show();
    // Delivers the requests that showing the form posts before the filter is installed, so they
    // are not counted.
    QCoreApplication::sendPostedEvents();
    panel->installEventFilter(&layout_requests);

    for (const QString& text : {QStringLiteral("19.5\r"), QStringLiteral("19.61\r"), QStringLiteral("-3.2\r")}) {
        read(text);
        // Layout requests are posted, not sent, so without this the filter would see none and the
        // test would pass for nothing.
        QCoreApplication::sendPostedEvents();
    }
    EXPECT_EQ(reading->text(), QStringLiteral("-3.20 \u00b0C"));
    EXPECT_EQ(layout_requests.count, 0);
}
