#pragma once

#include "ChooseDevice.h"
#include "DeviceWindow.h"
#include "FakePorts.h"
#include "JournalStore.h"
#include "LoadDeviceWindow.h"
#include "ManualClock.h"
#include "PtySensor.h"
#include "WaitUntil.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QList>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

// Runs action once on each modal widget that opens (message boxes, the save
// dialog), so tests never hang on a nested event loop. The action is queued
// rather than run from the polling timer: an action that opens a further
// modal (a dialog asking to confirm) would otherwise block the only timer
// able to answer it.
class ModalResponder {
public:
    explicit ModalResponder(std::function<void(QWidget*)> on_modal)
        : action(std::move(on_modal))
    {
        QObject::connect(&poll, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            handled.removeAll(nullptr);  // a new box may reuse a destroyed one's address
            if (!modal || handled.contains(modal))
                return;
            handled.append(modal);
            ++seen;
            QMetaObject::invokeMethod(
                modal, [this, modal] { action(modal); }, Qt::QueuedConnection);
        });
        poll.start(5);
    }
    int seen = 0;

private:
    std::function<void(QWidget*)> action;
    QList<QPointer<QWidget>> handled;
    QTimer poll;
};

class AppFixture : public ::testing::Test {
protected:
    void start_chooser(OsKind os = OsKind::Posix)
    {
        const ChooserPlatform platform{ports,
                                       clock,
                                       os,
                                       [this] { return screen; },
                                       [this](int status) { exit_statuses.push_back(status); },
                                       journals.get(),
                                       [this] { return descriptor_use(); },
                                       kept_settings,
                                       sensor_settings,
                                       notifier,
                                       publishing};
        chooser = std::make_unique<ChooseDevice>(qApp, platform);
    }

    void TearDown() override
    {
        if (chooser)
            chooser->check_devices_timer.stop();
        chooser.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QStringList list_items() const
    {
        QStringList items;
        for (int i = 0; i < chooser->devices_combo_box->count(); ++i)
            items << chooser->devices_combo_box->itemText(i);
        return items;
    }

    // Picks the list item with this text, as a user would.
    void pick(const QString& text)
    {
        const int index = chooser->devices_combo_box->findText(text);
        ASSERT_GT(index, 0) << text.toStdString();
        chooser->devices_combo_box->setCurrentIndex(index);
    }

    DeviceWindow* window_for(const QString& port) const
    {
        for (const ActiveDevice& record : chooser->active_devices_dictionary_list)
            if (record.com_port == port)
                return record.instance;
        return nullptr;
    }

    // A pty sensor plugged into the fake list under its slave path.
    PtySensor& plug_sensor(const std::optional<QString>& serial_number)
    {
        sensors.push_back(std::make_unique<PtySensor>());
        ports.plug(sensors.back()->slave_path(), serial_number);
        return *sensors.back();
    }

    // The window of a lone sensor, which opens by itself with the chooser.
    DeviceWindow* open_lone_sensor(const QString& serial)
    {
        PtySensor& sensor = plug_sensor(serial);
        start_chooser();
        chooser->check_for_device_changes();
        return window_for(sensor.slave_path());
    }

    static QString item_for(const PtySensor& sensor, const QString& serial)
    {
        return sensor.slave_path().mid(5) + QStringLiteral(", Serial Number: ") + serial;
    }

    QString journal_folder() const { return journals->folder(); }

    FakePorts ports;
    ManualClock clock;
    QTemporaryDir data_folder;  // the user's data folder, of this test only
    std::unique_ptr<JournalStore> journals =
        std::make_unique<JournalStore>(data_folder.filePath(QStringLiteral("recordings")));
    QSize screen{1920, 1040};
    std::function<DescriptorUse()> descriptor_use = current_descriptor_use;
    QSettings* kept_settings = nullptr;
    SensorSettingsStore* sensor_settings = nullptr;
    DesktopNotifier* notifier = nullptr;
    PublishingService* publishing = nullptr;
    std::vector<int> exit_statuses;
    std::vector<std::unique_ptr<PtySensor>> sensors;
    std::unique_ptr<ChooseDevice> chooser;
};
