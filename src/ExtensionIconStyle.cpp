#include "ExtensionIconStyle.h"

#include "ResourceImages.h"

#include <QApplication>
#include <QStyleFactory>
#include <QStyleOption>
#include <array>

ExtensionIconStyle::ExtensionIconStyle()
    : QProxyStyle(QStyleFactory::create(QApplication::style()->objectName()))
{
    // Named as the style it wraps, as a style made by the factory is.
    setObjectName(baseStyle()->objectName());
}

QIcon ExtensionIconStyle::standardIcon(StandardPixmap standard_icon, const QStyleOption* option,
                                       const QWidget* widget) const
{
    // Qt's files of each arrow, one per size, named by their widths.
    QString name;
    std::array<int, 3> widths{};
    const bool right_to_left = option ? option->direction == Qt::RightToLeft : QGuiApplication::isRightToLeft();
    switch (standard_icon) {
    case SP_ToolBarHorizontalExtensionButton:
        name = right_to_left ? QStringLiteral("toolbar-ext-h-rtl-%1.png") : QStringLiteral("toolbar-ext-h-%1.png");
        widths = {8, 16, 32};
        break;
    case SP_ToolBarVerticalExtensionButton:
        name = QStringLiteral("toolbar-ext-v-%1.png");
        widths = {5, 10, 20};
        break;
    default:
        return QProxyStyle::standardIcon(standard_icon, option, widget);
    }
    QIcon icon;
    for (const int width : widths)
        icon.addPixmap(png_resource(QStringLiteral(":/qt-project.org/styles/commonstyle/images/") + name.arg(width)));
    return icon;
}
