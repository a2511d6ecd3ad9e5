#include "LineFramer.h"

void LineFramer::append(const QByteArray& bytes)
{
    held_.remove(0, start_);
    start_ = 0;
    held_.append(bytes);
}

int LineFramer::complete_read_length(int from) const
{
    const int line_feed = held_.indexOf('\n', from);
    if (line_feed >= 0 && line_feed - from < max_read_bytes)
        return line_feed - from + 1;
    if (held_.size() - from >= max_read_bytes)
        return max_read_bytes;
    return 0;
}

int LineFramer::complete_reads_held() const
{
    int reads = 0;
    for (int from = start_, length = 0; (length = complete_read_length(from)) > 0; from += length)
        ++reads;
    return reads;
}

std::optional<QByteArray> LineFramer::take_complete_read()
{
    const int length = complete_read_length(start_);
    if (length == 0)
        return std::nullopt;
    QByteArray read = held_.mid(start_, length);
    start_ += length;
    return read;
}

QByteArray LineFramer::take_open_read()
{
    QByteArray read = held_.mid(start_);
    held_.clear();
    start_ = 0;
    return read;
}

QString LineFramer::measurement_text(const QByteArray& read)
{
    // The size is passed on purpose: the QByteArray overload stops at the first NUL.
    QString text = QString::fromUtf8(read.constData(), read.size());
    // A character outside the BMP is two UTF-16 units; never leave half of it.
    const bool surrogate_pair_last =
        text.size() >= 2 && text.at(text.size() - 1).isLowSurrogate() && text.at(text.size() - 2).isHighSurrogate();
    text.chop(surrogate_pair_last ? 2 : 1);
    return text;
}
