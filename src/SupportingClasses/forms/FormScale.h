#pragma once

class QMainWindow;

// The forms are drawn for fonts at 96 dots per inch, with an application
// font of at most 12 points. Larger-text settings raise the font DPI (Xft.dpi,
// QT_FONT_DPI), which draws every text dpi / 96 times larger, or the desktop's
// font size, which draws the application font's texts larger.
constexpr double form_design_dpi = 96.0;
constexpr double form_design_point_size = 12.0;
double form_scale_for(double logical_dpi, double application_point_size);

// Grows a fixed-size form's window, and every widget it placed, by scale, so
// that texts drawn that much larger keep their room. Does nothing at 1, so the
// form keeps its exact look at the font it was drawn for.
void scale_form(QMainWindow& window, double scale);
