#include "AlarmLimitLines.h"

#include <QPainter>
#include <QPicture>
#include <gtest/gtest.h>
#include <qwt_plot.h>
#include <qwt_plot_marker.h>
#include <qwt_text.h>

namespace {

// What a limit line draws on a canvas showing 20 – 25 °C, recorded as
// painter commands: a limit that draws nothing leaves none.
bool draws(const QwtPlotMarker& line, const QwtPlot& plot)
{
    QPicture picture;
    QPainter painter(&picture);
    const QRectF canvas(0, 0, 400, 200);
    QwtScaleMap x_map = plot.canvasMap(QwtPlot::xBottom);
    QwtScaleMap y_map = plot.canvasMap(QwtPlot::yLeft);
    x_map.setPaintInterval(canvas.left(), canvas.right());
    y_map.setPaintInterval(canvas.bottom(), canvas.top());
    line.draw(&painter, x_map, y_map, canvas);
    painter.end();
    QPicture nothing;
    QPainter(&nothing).end();
    return picture.size() > nothing.size();
}

// Limits in view, or just below it with their label (above the line) still
// in view, are drawn; limits far off it draw nothing at all.
TEST(AlarmLimitLines, OnlyLimitsWhoseLineOrLabelIsInViewAreDrawn)
{
    QwtPlot plot;
    plot.setAxisScale(QwtPlot::xBottom, 0, 10);
    plot.setAxisScale(QwtPlot::yLeft, 20, 25);
    AlarmLimitLines lines(&plot);
    struct Case {
        double low_c;
        double high_c;
        bool low_drawn;
        bool high_drawn;
    };
    // 200 pixels for 5 °C: 0.1 °C is 4 pixels, a label some 15.
    const Case cases[] = {
        {21, 24, true, true},
        {5, 40, false, false},
        {19.9, 25.1, true, false},
        {19, 26, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.low_c << " / " << c.high_c);
        lines.show({c.low_c, c.high_c, std::nullopt}, TemperatureUnit::Celsius);
        for (QwtPlotItem* item : plot.itemList(QwtPlotItem::Rtti_PlotMarker)) {
            const auto* line = static_cast<const QwtPlotMarker*>(item);
            const bool low = line->title().text() == QStringLiteral("LOW");
            EXPECT_EQ(draws(*line, plot), low ? c.low_drawn : c.high_drawn) << line->title().text().toStdString();
        }
    }
}

}  // namespace
