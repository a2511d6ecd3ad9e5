/*
 * Puts a small cache in front of Qwt's rich-text measuring. The cache changes inside a const
 * method and has no lock, so measuring must stay on one thread.
 */
#include "RichTextHeights.h"

#include <qwt_text.h>

double RichTextHeights::heightForWidth(const QFont& font, int flags, const QString& text, double width) const
{
    // Everything the measured height depends on is in the key; leaving one out would return the
    // height of another text, font or width.
    Key key{text, font.key(), flags, width};
    if (const auto known = heights_.find(key); known != heights_.end())
        return known->second;
    // With 64 heights held, a new key empties the map and is then stored alone.
    if (heights_.size() >= kept_heights)
        heights_.clear();
    const double height = QwtRichTextEngine::heightForWidth(font, flags, text, width);
    heights_.emplace(std::move(key), height);
    return height;
}

void install_rich_text_heights()
{
    // Qwt takes ownership of the engine, so nothing here deletes it.
    QwtText::setTextEngine(QwtText::RichText, new RichTextHeights);
}
