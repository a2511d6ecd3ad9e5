#pragma once

#include <QFont>
#include <QString>
#include <map>
#include <qwt_text_engine.h>
#include <tuple>

// Qwt's rich-text engine, remembering the heights it measured. Qwt measures
// the axis titles' heights at every layout of a plot, which the autoscaled
// axes ask for whenever their ranges move, and each measure lays out a whole
// HTML document. Installed for all of Qwt's rich text by the program's start.
class RichTextHeights final : public QwtRichTextEngine {
public:
    // Heights kept; one more and all are forgotten.
    static constexpr std::size_t kept_heights = 64;

    double heightForWidth(const QFont& font, int flags, const QString& text, double width) const override;

private:
    using Key = std::tuple<QString, QString, int, double>;  // text, font, flags, width
    mutable std::map<Key, double> heights_;
};

// Makes Qwt measure rich text through a RichTextHeights from now on.
void install_rich_text_heights();
