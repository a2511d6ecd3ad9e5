#include "FormScale.h"

#include <QAbstractButton>
#include <QFrame>
#include <QMainWindow>
#include <algorithm>

namespace {

int scaled(int length, double scale)
{
    return qRound(length * scale);
}

QSize scaled(const QSize& size, double scale)
{
    return {scaled(size.width(), scale), scaled(size.height(), scale)};
}

// Qt's "no limit" stays no limit.
QSize scaled_maximum(const QSize& size, double scale)
{
    return {size.width() == QWIDGETSIZE_MAX ? QWIDGETSIZE_MAX : scaled(size.width(), scale),
            size.height() == QWIDGETSIZE_MAX ? QWIDGETSIZE_MAX : scaled(size.height(), scale)};
}

// Growing: the maximum first, so that the minimum never passes it.
void scale_limits(QWidget& widget, double scale)
{
    widget.setMaximumSize(scaled_maximum(widget.maximumSize(), scale));
    widget.setMinimumSize(scaled(widget.minimumSize(), scale));
}

// Only the form's own containers are entered: a widget of a library class
// (the plot, a combo box) lays its inner widgets out itself.
bool is_form_container(const QWidget& widget)
{
    const QMetaObject* kind = widget.metaObject();
    return kind == &QWidget::staticMetaObject || kind == &QFrame::staticMetaObject;
}

void scale_children(QWidget& parent, double scale)
{
    for (QWidget* child : parent.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        const QRect place = child->geometry();
        scale_limits(*child, scale);
        child->setGeometry(scaled(place.x(), scale), scaled(place.y(), scale), scaled(place.width(), scale),
                           scaled(place.height(), scale));
        if (auto* button = qobject_cast<QAbstractButton*>(child))
            button->setIconSize(scaled(button->iconSize(), scale));
        if (is_form_container(*child))
            scale_children(*child, scale);
    }
}

}  // namespace

double form_scale_for(double logical_dpi, double application_point_size)
{
    return std::max(1.0, logical_dpi / form_design_dpi)
        * std::max(1.0, application_point_size / form_design_point_size);
}

void scale_form(QMainWindow& window, double scale)
{
    if (scale <= 1.0)
        return;
    // The window places its central widget and its menu bar itself.
    const QSize size = window.size();
    scale_limits(window, scale);
    window.resize(scaled(size, scale));
    scale_children(*window.centralWidget(), scale);
}
