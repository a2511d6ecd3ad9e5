// Writes the journal a week-long recording at "100ms" leaves behind
// (6,048,000 rows) into the given folder, as the recording writes it, but
// in large writes, so making it takes seconds.
//
// week_journal <folder>

#include "JournalFormat.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fputs("usage: week_journal <folder>\n", stderr);
        return 2;
    }
    constexpr std::int64_t rows = 7LL * 24 * 3600 * 10;
    constexpr std::int64_t start_us = 1'700'000'000'000'000;
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);
    QFile file(QDir(folder).filePath(QStringLiteral("recording-%1-1-1.journal").arg(start_us)));
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    file.write(journal_opening(JournalHeader{start_us, QStringLiteral("WEEK-1"), QStringLiteral("/dev/ttyACM0"), {}},
                               QStringLiteral("a week at 100 ms")));
    QByteArray batch;
    for (std::int64_t index = 0; index < rows; ++index) {
        const std::int64_t time_us = start_us + (index + 1) * 100'000 + index % 7;
        batch += row_record(start_us, static_cast<std::uint64_t>(index),
                            RecordedRow(time_us, seconds_between_us(start_us, time_us), 20.0 + (index % 400) / 16.0));
        if (batch.size() > (1 << 20) || index + 1 == rows) {
            file.write(batch);
            batch.clear();
        }
    }
    std::printf("%s: %lld rows, %.1f MB\n", qPrintable(file.fileName()), static_cast<long long>(rows),
                static_cast<double>(file.size()) / 1e6);
    return 0;
}
