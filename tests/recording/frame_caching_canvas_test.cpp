/*
 * Compares FrameCachingCanvas pixel by pixel with the plain QwtPlotCanvas it has to look like. Two
 * plots with the same curve are put through the same changes and grabbed after each one. A cached
 * frame picture that outlived a change of size, palette, state or frame style would show as a
 * difference.
 */
#include "FrameCachingCanvas.h"

#include <QImage>
#include <QPalette>
#include <QPixmap>
#include <QVector>
#include <gtest/gtest.h>
#include <qwt_plot.h>
#include <qwt_plot_canvas.h>
#include <qwt_plot_curve.h>

namespace {

// A plot as the device window shows it, on the given canvas.
struct ShownPlot {
    // The plot takes ownership of the canvas, and of the curve once it is attached, so neither is
    // deleted here.
    explicit ShownPlot(QwtPlotCanvas* canvas)
    {
        plot.setCanvas(canvas);
        plot.setCanvasBackground(Qt::white);
        auto* curve = new QwtPlotCurve;
        QVector<QPointF> points;
        for (int i = 0; i < 300; ++i)
            points << QPointF(0.1 * i, 20.0 + 0.01 * i);
        curve->setSamples(points);
        curve->attach(&plot);
        plot.resize(601, 221);
        plot.show();
    }

    // Replots first, so that the grab shows the plot after the latest change.
    QImage picture()
    {
        plot.replot();
        return plot.grab().toImage();
    }

    QwtPlot plot;
};

TEST(FrameCachingCanvas, LooksLikeTheStylesCanvasWhateverTheFrameSizePaletteOrState)
{
    ShownPlot styled(new QwtPlotCanvas);
    ShownPlot cached(new FrameCachingCanvas);
    // Without a frame the two pictures would match whatever the cache did.
    ASSERT_GT(cached.plot.canvas()->contentsRect().x(), 0);  // there is a frame to draw
    EXPECT_EQ(cached.picture(), styled.picture());
    // Drawn again from the same picture of the frame.
    EXPECT_EQ(cached.picture(), styled.picture());

    // Makes one change to both plots and tells whether they still look alike. Changes are not
    // undone, so later ones build on the earlier size and colours.
    const auto change_both = [&](const auto& change) {
        change(*static_cast<QFrame*>(styled.plot.canvas()), styled.plot);
        change(*static_cast<QFrame*>(cached.plot.canvas()), cached.plot);
        return cached.picture() == styled.picture();
    };
    EXPECT_TRUE(change_both([](QFrame&, QwtPlot& plot) { plot.resize(500, 300); }));
    EXPECT_TRUE(change_both([](QFrame& canvas, QwtPlot&) {
        QPalette palette = canvas.palette();
        palette.setColor(QPalette::Dark, Qt::red);
        palette.setColor(QPalette::Light, Qt::green);
        canvas.setPalette(palette);
    }));
    // Blue is set for the disabled state only, so the frame changes colour through setEnabled and
    // not through the enabled palette.
    EXPECT_TRUE(change_both([](QFrame& canvas, QwtPlot&) {
        QPalette palette = canvas.palette();
        palette.setColor(QPalette::Disabled, QPalette::Dark, Qt::blue);
        canvas.setPalette(palette);
        canvas.setEnabled(false);
    }));
    // The frame must go back to red and green; a picture kept from the disabled state would still
    // be blue.
    EXPECT_TRUE(change_both([](QFrame& canvas, QwtPlot&) { canvas.setEnabled(true); }));
    EXPECT_TRUE(change_both([](QFrame& canvas, QwtPlot&) { canvas.setLineWidth(4); }));
    EXPECT_TRUE(change_both([](QFrame& canvas, QwtPlot&) { canvas.setFrameStyle(QFrame::Box | QFrame::Raised); }));
}

}  // namespace
