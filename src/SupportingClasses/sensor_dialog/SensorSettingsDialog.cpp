/*
 * Fills the form from a sensor's settings and checks it again at each edit. The constructor writes
 * the texts and connects the fields, after which every change runs check_fields, which parses all
 * fields together, shows the problem and switches OK. The same parsing yields the result in
 * settings(), so what enables OK and what the caller reads cannot differ.
 */
#include "SensorSettingsDialog.h"

#include <QPushButton>

namespace {

// Both sentences are looked up under the "MainWindow" context, so their translations must be filed
// there and not under this dialog's name.
QString key_text(const SensorKey& key)
{
    if (key.by_port_name)
        return QCoreApplication::translate("MainWindow",
                                           "This sensor reports no serial number, so these settings "
                                           "are kept for the port %1 and apply to any sensor on it.")
            .arg(key.text);
    return QCoreApplication::translate("MainWindow", "Kept for the sensor with serial number %1.").arg(key.text);
}

}  // namespace

SensorSettingsDialog::SensorSettingsDialog(const SensorKey& key, const SensorSettings& settings, TemperatureUnit unit,
                                           QWidget* parent)
    : QDialog(parent)
    , unit_(unit)
{
    ui.setupUi(this);
    const QString suffix = QString::fromUtf8(unit_suffix(unit));
    for (QLabel* label : {ui.offset_unit_label, ui.low_limit_unit_label, ui.high_limit_unit_label})
        label->setText(suffix);
    ui.key_label->setText(key_text(key));

    // The fields are filled in the same unit they are later parsed in. If the two differed, a
    // limit of 30 °C shown as 86 °F would be read back as 86 °C.
    const SettingsTexts shown = settings_texts(settings, unit);
    ui.name_line_edit->setText(shown.name);
    ui.offset_line_edit->setText(shown.offset);
    ui.low_limit_line_edit->setText(shown.low);
    ui.high_limit_line_edit->setText(shown.high);
    ui.delay_line_edit->setText(shown.delay);
    // Connected only after the fields are filled, so that filling them does not run the check once
    // per field; the call below then sets the first state of the message and of OK.
    for (QLineEdit* field :
         {ui.name_line_edit, ui.offset_line_edit, ui.low_limit_line_edit, ui.high_limit_line_edit, ui.delay_line_edit})
        connect(field, &QLineEdit::textChanged, this, &SensorSettingsDialog::check_fields);
    check_fields();
}

SettingsTexts SensorSettingsDialog::texts() const
{
    // The values are matched by position, so the order must stay name, offset, low, high, delay.
    return {ui.name_line_edit->text(), ui.offset_line_edit->text(), ui.low_limit_line_edit->text(),
            ui.high_limit_line_edit->text(), ui.delay_line_edit->text()};
}

SensorSettings SensorSettingsDialog::settings() const
{
    // Fields that do not parse give settings with nothing set, which is why this is meant for an
    // accepted dialog.
    return settings_from_texts(texts(), unit_).settings.value_or(SensorSettings{});
}

void SensorSettingsDialog::check_fields()
{
    const SettingsEntry entry = settings_from_texts(texts(), unit_);
    ui.problem_label->setText(entry.problem);
    ui.button_box->button(QDialogButtonBox::Ok)->setEnabled(entry.settings.has_value());
}
