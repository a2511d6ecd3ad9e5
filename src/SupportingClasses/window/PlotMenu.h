#pragma once

#include <QMenu>
#include <QObject>
#include <QPointer>

class PlotNavigation;
class QAction;
class QwtPlot;

// The plot's context menu, opened by a right click on the plot (a right
// drag on its canvas pans). Its entries are exactly "Follow Live", "Clock
// Time Axis" (checkable), "Export CSV…", "Copy Plot Image" and "Compare
// Sensors…"; whoever owns the menu connects what they do.
class PlotMenu final : public QObject {
    Q_OBJECT
public:
    // The plot and the navigation must outlive the menu.
    PlotMenu(QwtPlot* plot, const PlotNavigation& navigation);
    ~PlotMenu() override;

    QMenu& menu() const { return *menu_; }
    QAction* const follow_live;
    QAction* const clock_time_axis;
    QAction* const export_csv;
    QAction* const copy_plot_image;
    QAction* const compare_sensors;

private:
    QPointer<QMenu> menu_;  // the plot deletes it when it goes first
};
