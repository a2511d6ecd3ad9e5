#pragma once

#include <QHash>
#include <QObject>
#include <QStaticText>

class QLabel;

// Paints a label whose text changes many times a second. QLabel lays out and
// shapes its text anew on every paint, which was most of a live window's
// frame; this keeps the layout of each text it drew, so a reading seen before
// is only drawn. The label looks the same: what cannot be drawn exactly so
// (rich, wrapped, right-to-left, greyed, framed or indented text) is left to
// the label. Belongs to the label it paints.
class KeptLayoutPainter final : public QObject {
public:
    explicit KeptLayoutPainter(QLabel* label);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool draws_label() const;
    const QStaticText& layout_of(const QString& text);
    void paint();

    // A live reading moves among a few hundred texts; past this many, the
    // oldest are of no more use than the newest, so all are let go.
    static constexpr int most_kept = 256;
    QLabel* label_;
    QHash<QString, QStaticText> layouts_;
};
