/*
 * Shows the newest reading and the state of the link in the same label. Readings are only stored
 * as they arrive; the frame pacer later calls show_latest_reading, which converts, fits and draws
 * the newest one. Link events bypass the pacer and write to the labels at once, greying the
 * display until link_back. The shown_ fields record what the last drawn reading left in the label,
 * so a repeated reading can be skipped without missing a text put there by a link event.
 */
#include "LiveDisplay.h"

#include "FormScale.h"
#include "KeptLayoutPainter.h"
#include "MeasurementText.h"
#include "OpenFailure.h"

#include <QComboBox>
#include <QLabel>
#include <algorithm>

LiveDisplay::LiveDisplay(QLabel* temperature_display, QLabel* paused_label, const QComboBox* temperature_unit_selection,
                         OsKind os)
    : temperature_display_(temperature_display)
    , paused_label_(paused_label)
    , temperature_unit_selection_(temperature_unit_selection)
    , os_(os)
{
    // Sensor text is data: never rendered as rich text.
    temperature_display_->setTextFormat(Qt::PlainText);
    new KeptLayoutPainter(temperature_display_);
    paused_label_->hide();
    // The order matters from here: the link label copies the widened display's geometry and the
    // moved paused label's, the palette is kept before an alarm can change it, and the alarm label
    // takes its red from the link label.
    widen_display();
    make_link_state_label();
    display_palette_ = temperature_display_->palette();
    calibrated_label_ = make_marker_label(Qt::AlignLeft);
    calibrated_label_->setObjectName(QStringLiteral("calibrated_label"));
    calibrated_label_->setText(QStringLiteral("calibrated"));
    alarm_label_ = make_marker_label(Qt::AlignRight);
    alarm_label_->setObjectName(QStringLiteral("alarm_label"));
    QFont bold = alarm_label_->font();
    bold.setBold(true);
    alarm_label_->setFont(bold);
    alarm_label_->setPalette(link_state_label_->palette());
}

void LiveDisplay::widen_display()
{
    display_form_font_ = temperature_display_->font();
    QWidget* panel = temperature_display_->parentWidget();
    const QRect form_geometry = panel->geometry();
    // The form grew with a larger font; the panel's own width grows with it.
    const QWidget* window = panel->window();
    // At a scale of 1.5 the panel becomes 386 wide, 385.5 rounded.
    const int width = qRound(display_panel_width * form_scale_for(window->logicalDpiY(), window->font().pointSizeF()));
    panel->setGeometry(widened_about_centre(form_geometry, width));
    // Fixed, since nothing lays the form out: a label whose size may change
    // asks its parent for a new layout at every text, an event more per paint.
    temperature_display_->setFixedSize(width, temperature_display_->height());
    // The paused label keeps its place on screen.
    paused_label_->move(paused_label_->pos() + QPoint(form_geometry.x() - panel->x(), 0));
}

// Spans the display's width at the paused label's height, since its texts
// are longer than "Paused".
void LiveDisplay::make_link_state_label()
{
    link_state_label_ = new QLabel(paused_label_->parentWidget());
    link_state_label_->setObjectName(QStringLiteral("link_state_label"));
    link_state_label_->setTextFormat(Qt::PlainText);
    link_state_label_->setFont(paused_label_->font());
    link_state_label_->setAlignment(Qt::AlignCenter);
    const QRect paused_place = paused_label_->geometry();
    link_state_label_->setGeometry(temperature_display_->x(), paused_place.y(), temperature_display_->width(),
                                   paused_place.height());
    QPalette palette = link_state_label_->palette();
    palette.setColor(QPalette::WindowText, QColor(0xb0, 0, 0));
    link_state_label_->setPalette(palette);
    link_state_label_->hide();
}

QLabel* LiveDisplay::make_marker_label(Qt::Alignment side)
{
    auto* label = new QLabel(temperature_display_->parentWidget());
    label->setTextFormat(Qt::PlainText);
    label->setFont(paused_label_->font());
    label->setAlignment(side | Qt::AlignVCenter);
    const QRect display = temperature_display_->geometry();
    // QRect's bottom() is the last row inside the rectangle, so one more is the first row beneath
    // the display.
    const int below = display.bottom() + 1;
    label->setGeometry(display.x() + 4, below, display.width() - 8,
                       std::max(paused_label_->height(), label->parentWidget()->height() - below));
    label->hide();
    return label;
}

void LiveDisplay::show_calibrated(bool calibrated)
{
    calibrated_label_->setVisible(calibrated);
}

void LiveDisplay::show_alarm(const QString& alarm_text)
{
    alarm_label_->setText(alarm_text);
    alarm_label_->setVisible(!alarm_text.isEmpty());
    if (alarm_text.isEmpty()) {
        temperature_display_->setPalette(display_palette_);
        return;
    }
    // Starts from the kept palette rather than the present one, so that ending the alarm restores
    // exactly what was there.
    QPalette alarmed = display_palette_;
    alarmed.setColor(QPalette::WindowText, link_state_label_->palette().color(QPalette::WindowText));
    temperature_display_->setPalette(alarmed);
}

void LiveDisplay::reading_arrived(const QString& measurement_text, std::int64_t)
{
    update_temperature_display(measurement_text);
}

void LiveDisplay::update_temperature_display(const QString& temperature_c)
{
    latest_reading_ = temperature_c;
    // The unit is read now, not when the frame is drawn, so a later change of the selector does
    // not relabel this reading.
    latest_reading_unit_index_ = temperature_unit_selection_->currentIndex();
    // An empty text is silence: it blanks the display but leaves last_reading_ for link_lost to
    // bring back.
    if (!temperature_c.isEmpty()) {
        last_reading_ = latest_reading_;
        last_reading_unit_index_ = latest_reading_unit_index_;
    }
    // Most readings repeat the one shown: they need no frame, unless the
    // display was emptied meanwhile.
    if (latest_reading_ == shown_reading_ && latest_reading_unit_index_ == shown_reading_unit_index_
        && temperature_display_->text() == shown_text_)
        return;
    // Readings that come before the frame overwrite each other, and only the newest is drawn.
    frame_.request_riding_along();
}

void LiveDisplay::show_latest_reading()
{
    show_fitted(temperature_display_text(latest_reading_, latest_reading_unit_index_));
    shown_reading_ = latest_reading_;
    shown_reading_unit_index_ = latest_reading_unit_index_;
    // Read back from the label, since fitting may have elided the text.
    shown_text_ = temperature_display_->text();
}

void LiveDisplay::show_fitted(const QString& text)
{
    // Measured from the form's font, not the label's present one, so a shorter text can grow back
    // to full size.
    const FittedDisplayText fitted = fits_.fit(text, display_form_font_, temperature_display_->contentsRect().width());
    // A font change makes KeptLayoutPainter drop its layouts, so the font is set only when the
    // size differs.
    if (temperature_display_->font().pointSize() != fitted.point_size) {
        QFont font = display_form_font_;
        font.setPointSize(fitted.point_size);
        temperature_display_->setFont(font);
    }
    temperature_display_->setText(fitted.text);
}

void LiveDisplay::link_lost()
{
    // The reading greyed is the last one read, not the silence after it.
    latest_reading_ = last_reading_;
    latest_reading_unit_index_ = last_reading_unit_index_;
    show_latest_reading();
    show_link_state(QStringLiteral("Sensor disconnected"));
}

void LiveDisplay::link_not_open(const QString& reason)
{
    const QString cause = open_failure_cause(reason, os_);
    // A known cause such as "port busy" is shown as "Port busy", any other reason in full. The
    // shown_ fields stay as they were, so the next reading sees a different text and is drawn.
    show_fitted(cause.isEmpty() ? reason : cause.left(1).toUpper() + cause.mid(1));
    show_link_state(QStringLiteral("Sensor not open"));
}

void LiveDisplay::reopen_failed(const QString& reason)
{
    const QString cause = open_failure_cause(reason, os_);
    show_link_state(cause.isEmpty() ? QStringLiteral("Reconnecting\u2026")
                                    : QStringLiteral("Reconnecting\u2026 (%1)").arg(cause));
}

void LiveDisplay::show_link_state(const QString& text)
{
    sensor_away_ = true;
    // Disabling greys the text, and also makes KeptLayoutPainter leave the drawing to the label.
    temperature_display_->setEnabled(false);
    paused_label_->hide();
    link_state_label_->setText(text);
    link_state_label_->show();
}

void LiveDisplay::link_back()
{
    sensor_away_ = false;
    link_state_label_->hide();
    // Emptied before it is enabled, so the old greyed reading does not turn into a live-looking
    // one.
    temperature_display_->setText(QString());
    temperature_display_->setEnabled(true);
}

void LiveDisplay::show_paused(bool paused)
{
    paused_label_->setVisible(paused && !sensor_away_);
}
