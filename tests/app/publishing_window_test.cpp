#include "AppFixture.h"
#include "Broker.h"
#include "LoadMainWindow.h"
#include "PublishingService.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <algorithm>
#include <sstream>

namespace {

// A window on a pty sensor, the program's publisher and a real broker.
class PublishingWindowTest : public AppFixture {
protected:
    void SetUp() override
    {
        broker.start();
        PublishSettings settings;
        settings.enabled = true;
        settings.host = QStringLiteral("127.0.0.1");
        settings.port = broker.port();
        settings.client_id = QStringLiteral("bench-7");
        settings.interval = QStringLiteral("100ms");
        service = std::make_unique<PublishingService>(
            settings, data_folder.filePath(QStringLiteral("outbox")), [] { return std::chrono::steady_clock::now(); },
            errors);
        publishing = service.get();
    }

    void TearDown() override
    {
        AppFixture::TearDown();
        service.reset();
    }

    std::vector<QJsonObject> readings() const
    {
        std::vector<QJsonObject> found;
        for (const Message& message : subscriber->messages())
            if (message.topic == QStringLiteral("caldrix/S1/reading"))
                found.push_back(QJsonDocument::fromJson(message.payload).object());
        return found;
    }

    bool status_is(const QByteArray& payload) const
    {
        return wait_until([&] {
            const std::optional<Message> status = subscriber->latest(QStringLiteral("caldrix/S1/status"));
            return status && status->payload == payload;
        });
    }

    QTemporaryDir broker_folder;
    Broker broker{broker_folder.path()};
    std::ostringstream errors;
    std::unique_ptr<PublishingService> service;
    std::unique_ptr<Subscriber> subscriber;
};

TEST_F(PublishingWindowTest, a_windows_readings_reach_the_broker_and_its_sensor_comes_and_goes)
{
    subscriber = std::make_unique<Subscriber>(broker.port(), QStringLiteral("caldrix/#"));
    ASSERT_TRUE(wait_until([&] { return subscriber->subscribed(); }));
    PtySensor& sensor = plug_sensor(QStringLiteral("S1"));
    start_chooser();
    chooser->check_for_device_changes();
    DeviceWindow* window = window_for(sensor.slave_path());
    ASSERT_NE(window, nullptr);

    // Readings 0.2 s apart at "100ms": each is published, without recording.
    const std::vector<double> sent = {20.5, 21.0, -3.25};
    for (const double celsius : sent) {
        const std::size_t expected = readings().size() + 1;
        clock.advance_us(200'000);
        sensor.send(QByteArray::number(celsius) + "\r\n");
        ASSERT_TRUE(wait_until([&] { return readings().size() == expected; }));
    }
    EXPECT_FALSE(window->record_active);
    const std::vector<QJsonObject> published = readings();
    for (std::size_t i = 0; i < sent.size(); ++i) {
        EXPECT_EQ(published[i][QStringLiteral("seq")].toInt(), static_cast<int>(i + 1));
        EXPECT_EQ(published[i][QStringLiteral("celsius")].toDouble(), sent[i]);
        EXPECT_EQ(published[i][QStringLiteral("serial")].toString(), QStringLiteral("S1"));
        EXPECT_TRUE(published[i][QStringLiteral("name")].isNull());
    }
    EXPECT_EQ(published[1][QStringLiteral("t_ms")].toDouble() - published[0][QStringLiteral("t_ms")].toDouble(), 200);
    EXPECT_TRUE(status_is("connected"));
    ASSERT_NE(chooser->publishing_line, nullptr);
    EXPECT_FALSE(chooser->publishing_line->isHidden());
    // Inside the chooser, below its list.
    EXPECT_GT(chooser->publishing_line->y(), chooser->devices_combo_box->geometry().bottom());
    EXPECT_LE(chooser->publishing_line->geometry().bottom(), chooser->window->centralWidget()->height());
    EXPECT_TRUE(wait_until([&] { return chooser->publishing_line->text() == QStringLiteral("MQTT: connected"); }))
        << chooser->publishing_line->text().toStdString();

    // The menu's entry: last, below "About . . ." after the one separator.
    const QList<QAction*> entries = chooser->window->findChild<QMenu*>(QStringLiteral("menuHelp"))->actions();
    EXPECT_EQ(entries.front()->text(), QStringLiteral("About . . ."));
    EXPECT_EQ(entries.back()->text(), QStringLiteral("Publish to MQTT\u2026"));
    EXPECT_EQ(std::count_if(entries.begin(), entries.end(), [](const QAction* entry) { return entry->isSeparator(); }),
              1);

    sensor.hang_up();
    ports.unplug(sensor.slave_path());
    EXPECT_TRUE(status_is("disconnected"));
}

}  // namespace
