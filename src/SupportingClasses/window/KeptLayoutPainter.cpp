/*
 * Takes over a label's paint events when its text is simple enough, drawing it from a kept layout.
 * The event filter decides on each paint: draws_label checks the label's present state, layout_of
 * finds or makes the layout, and paint places it.
 */
#include "KeptLayoutPainter.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QStyle>

KeptLayoutPainter::KeptLayoutPainter(QLabel* label)
    : QObject(label)
    , label_(label)
{
    label->installEventFilter(this);
}

bool KeptLayoutPainter::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != label_)
        return false;
    // Kept layouts were prepared with the old font. The event still goes on to the label.
    if (event->type() == QEvent::FontChange)
        layouts_.clear();
    if (event->type() != QEvent::Paint || !draws_label())
        return false;
    paint();
    return true;
}

bool KeptLayoutPainter::draws_label() const
{
    const QString text = label_->text();
    // An indent below zero means QLabel chooses it, which gives none without a frame.
    return label_->textFormat() == Qt::PlainText && !label_->wordWrap() && label_->isEnabled()
        && label_->frameWidth() == 0 && label_->margin() == 0 && label_->indent() <= 0 && !text.isEmpty()
        && !text.isRightToLeft() && !text.contains(QLatin1Char('\n')) && label_->layoutDirection() == Qt::LeftToRight;
}

const QStaticText& KeptLayoutPainter::layout_of(const QString& text)
{
    const auto kept = layouts_.constFind(text);
    if (kept != layouts_.constEnd())
        return *kept;
    // Clearing or inserting can invalidate references handed out earlier, so a returned layout is
    // to be used before the next call.
    if (layouts_.size() >= most_kept)
        layouts_.clear();
    QStaticText layout(text);
    layout.setTextFormat(Qt::PlainText);
    layout.prepare(QTransform(), label_->font());
    return *layouts_.insert(text, layout);
}

// Placed and coloured as the style draws a label's line in its rectangle.
void KeptLayoutPainter::paint()
{
    const QStaticText& layout = layout_of(label_->text());
    const QRectF room = label_->contentsRect();
    const QSizeF size = layout.size();
    const Qt::Alignment alignment = QStyle::visualAlignment(Qt::LeftToRight, label_->alignment());
    qreal x = room.x();
    // A text 200 wide in a room of 257 starts 57 further right when right-aligned, 28.5 when
    // centred.
    if (alignment & Qt::AlignRight)
        x += room.width() - size.width();
    else if (alignment & Qt::AlignHCenter)
        x += (room.width() - size.width()) / 2;
    qreal y = room.y();
    if (alignment & Qt::AlignBottom)
        y += room.height() - size.height();
    else if (alignment & Qt::AlignVCenter)
        y += (room.height() - size.height()) / 2;
    QPainter painter(label_);
    painter.setPen(QPen(label_->palette().brush(label_->foregroundRole()), 1));
    painter.drawStaticText(QPointF(x, y), layout);
}
