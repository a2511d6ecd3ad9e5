#pragma once

#include <QProxyStyle>

// The application's own style, giving the menu bar's extension-button icons
// from Qt's compiled-in PNGs read as PNGs by name. Every menu bar asks for
// one as it is made, and the style would add it by file name, which has Qt
// load every image-format and icon-engine plugin installed to find out what
// the file is, before the first window can paint.
class ExtensionIconStyle final : public QProxyStyle {
public:
    // Wraps the style Qt chose for the application (its platform's, or the
    // one asked for by -style or QT_STYLE_OVERRIDE).
    ExtensionIconStyle();

    QIcon standardIcon(StandardPixmap standard_icon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
};
