/*
 * Builds the context menu and opens it from two sources, the navigation for the canvas and the
 * plot widget for the rest. Follow Live is kept enabled only while the plot is not following.
 */
#include "PlotMenu.h"

#include "PlotNavigation.h"

#include <QMenu>
#include <qwt_plot.h>

PlotMenu::PlotMenu(QwtPlot* plot, const PlotNavigation& navigation)
    : follow_live(new QAction(QStringLiteral("Follow Live"), this))
    , clock_time_axis(new QAction(QStringLiteral("Clock Time Axis"), this))
    , export_csv(new QAction(QStringLiteral("Export CSV\u2026"), this))
    , copy_plot_image(new QAction(QStringLiteral("Copy Plot Image"), this))
    , compare_sensors(new QAction(QStringLiteral("Compare Sensors\u2026"), this))
    , menu_(new QMenu(plot))
{
    clock_time_axis->setCheckable(true);
    // The signal below reports changes only, so the first state is read here.
    follow_live->setEnabled(!navigation.following());
    menu_->addActions({follow_live, clock_time_axis, export_csv, copy_plot_image, compare_sensors});
    connect(&navigation, &PlotNavigation::following_changed, follow_live,
            [this](bool following) { follow_live->setEnabled(!following); });

    connect(&navigation, &PlotNavigation::menu_requested, menu_, [this](const QPoint& at) { menu_->popup(at); });
    // On the axes and by the keyboard's menu key; the canvas asks through the navigation.
    plot->setContextMenuPolicy(Qt::CustomContextMenu);
    // The plot reports a position in its own coordinates, while popup takes a screen position.
    connect(plot, &QWidget::customContextMenuRequested, menu_,
            [this, plot](const QPoint& at) { menu_->popup(plot->mapToGlobal(at)); });
}

PlotMenu::~PlotMenu()
{
    // If the plot went first, the QPointer is null and this does nothing.
    delete menu_;
}
