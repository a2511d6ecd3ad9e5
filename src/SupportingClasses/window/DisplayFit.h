#pragma once

#include <QFont>
#include <QHash>
#include <QRect>
#include <QString>

// The form's display panel is narrower than a four-digit reading at its own
// font size ("-1000.00 °C"), so the window widens it about its centre into
// the free space between the controls on either side of it.
constexpr int display_panel_width = 257;
QRect widened_about_centre(const QRect& form_geometry, int width);

// How the live display shows a text: in the form's font size when it fits,
// smaller when not, and with its middle elided only when even the smallest
// size is too wide, so that a text never loses its sign or its unit.
struct FittedDisplayText {
    QString text;
    int point_size;
};

constexpr int smallest_display_point_size = 10;
FittedDisplayText fit_display_text(const QString& text, const QFont& form_font, int available_width);

// The same fits, remembered: a live reading moves among a few hundred texts,
// and measuring one lays the text out at every size tried, once a frame.
class DisplayFits {
public:
    FittedDisplayText fit(const QString& text, const QFont& form_font, int available_width);

private:
    static constexpr int most_remembered = 1024;
    QFont font_;
    int available_width_ = -1;
    QHash<QString, FittedDisplayText> fits_;
};
