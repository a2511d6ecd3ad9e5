#pragma once

#include <QString>
#include <functional>
#include <qwt_plot_picker.h>

// Shows beside the pointer, wherever it hovers over the canvas, the text
// that readout gives for that place (none when empty).
class ReadoutPicker final : public QwtPlotPicker {
public:
    ReadoutPicker(QWidget* canvas, std::function<QString(const QPoint&)> readout);

protected:
    QwtText trackerText(const QPoint& position) const override;

private:
    std::function<QString(const QPoint&)> readout_;
};
