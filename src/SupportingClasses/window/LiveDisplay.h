#pragma once

#include "DisplayFit.h"
#include "FramePacer.h"
#include "Platform.h"
#include "ReadingSink.h"

#include <QFont>
#include <QPalette>
#include <QString>

class QComboBox;
class QLabel;

// The window's live reading: the latest measurement text in the unit chosen
// when it came, shown every second screen frame and shrunk to fit, with the
// paused label and, while the sensor is away or its port will not open, the
// link's state. The widgets belong to the window's form.
class LiveDisplay final : public ReadingSink {
public:
    LiveDisplay(QLabel* temperature_display, QLabel* paused_label, const QComboBox* temperature_unit_selection,
                OsKind os);

    // Where the paused label stands: says so while the sensor is away.
    QLabel* link_state_label() const { return link_state_label_; }
    // The display shows the latest reading once a display pace; tests tick it.
    FramePacer& frame() { return frame_; }

    void update_temperature_display(const QString& temperature_c);
    void reading_arrived(const QString& measurement_text, std::int64_t arrival_us) override;
    // The last reading stays, greyed, so it is never taken for a live one;
    // silence that came after it does not empty it.
    void link_lost() override;
    void link_back() override;
    // "Sensor not open", with why in the display's place.
    void link_not_open(const QString& reason) override;
    // "Reconnecting…", and why when it is a busy port or refused access; the
    // last reading stays greyed.
    void reopen_failed(const QString& reason) override;
    // The paused label shows while paused, unless the sensor is away.
    void show_paused(bool paused);
    // Shown while the sensor is away, in the paused label's place.
    void show_link_state(const QString& text);
    // A small "calibrated" marker under the reading while a calibration corrects it.
    void show_calibrated(bool calibrated);
    // The reading turns red with the alarm ("HIGH", "LOW") beside it; an
    // empty text: no alarm, the display as before.
    void show_alarm(const QString& alarm_text);

private:
    void widen_display();
    void make_link_state_label();
    // A small label under the reading, at one side of the display.
    QLabel* make_marker_label(Qt::Alignment side);
    void show_latest_reading();
    void show_fitted(const QString& text);

    QLabel* temperature_display_;
    QLabel* paused_label_;
    const QComboBox* temperature_unit_selection_;
    const OsKind os_;
    QLabel* link_state_label_ = nullptr;
    QLabel* calibrated_label_ = nullptr;
    QLabel* alarm_label_ = nullptr;
    QPalette display_palette_;  // the display's own colours, outside an alarm
    bool sensor_away_ = false;
    QFont display_form_font_;  // the display's own font, before any shrinking to fit
    DisplayFits fits_;

    // The latest reading not yet shown, and the unit chosen when it came.
    QString latest_reading_;
    int latest_reading_unit_index_ = 0;
    // The latest text that was not silence, and its unit: what a lost link greys.
    QString last_reading_;
    int last_reading_unit_index_ = 0;
    // The reading the display last showed, in which unit, and as what text.
    QString shown_reading_;
    int shown_reading_unit_index_ = 0;
    QString shown_text_;
    FramePacer frame_{[this] { show_latest_reading(); }, FramePacer::display_pace_ms};
};
