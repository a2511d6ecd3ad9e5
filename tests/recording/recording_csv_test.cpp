/*
 * Checks the CSV export from single fields up to the file on disk. Text fields are compared one by
 * one, then whole exports are compared byte for byte, and the two time columns are parsed back and
 * held against the rows they came from. The tests that check local times set the zone first,
 * because the expected texts depend on it. The last test writes an export through a symbolic link
 * and then to a folder that does not exist.
 */
#include "RecordingCsv.h"
#include "ScopedTimeZone.h"
#include "WorkbookError.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Two rules combine here. A leading =, +, -, @, tab or carriage return gets an apostrophe in
// front; a comma, quote or line break anywhere puts the field in quotes, with inner quotes
// doubled. A tab alone needs no quotes, so the two control characters differ, and 1-2=3 stays as
// it is because its first character is a digit.
TEST(RecordingCsvTest, TextFieldsAreQuotedWhenTheyMustAndNeverBecomeFormulas)
{
    const struct {
        const char* text;
        const char* field;
    } cases[] = {
        {"", ""},
        {"plain note", "plain note"},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\nlines", "\"two\nlines\""},
        {"cr\rhere", "\"cr\rhere\""},
        {"=HYPERLINK(\"x\")", "\"'=HYPERLINK(\"\"x\"\")\""},
        {"+1", "'+1"},
        {"-1", "'-1"},
        {"@SUM(A1)", "'@SUM(A1)"},
        {"\tcmd", "'\tcmd"},
        {"\rcmd", "\"'\rcmd\""},
        {"1-2=3", "1-2=3"},
        {"Gr\u00fc\u00dfe 23 \u00b0C", "Gr\u00fc\u00dfe 23 \u00b0C"},
    };
    for (const auto& c : cases) {
        std::string field;
        append_csv_text(field, c.text);
        EXPECT_EQ(field, c.field) << c.text;
    }
}

// Summer time in central Europe begins at 01:00 UTC on 29 March 2026: the
// ISO column gives each row its own offset, the workbook's time text none.
TEST(RecordingCsvTest, RowsInTheChosenUnitWithLocalTimeAndItsOffsetAcrossSummerTime)
{
    const ScopedTimeZone zone(central_european_time);
    // Built in UTC, as the local clock jumps from 02:00 to 03:00 at this instant.
    const std::int64_t change_us = QDateTime(QDate(2026, 3, 29), QTime(1, 0), Qt::UTC).toMSecsSinceEpoch() * 1000;
    RecordedRows recording;
    recording.emplace_back(change_us - 1'000'000, 0.5, 20.0);
    // 1.25 s after the change gives 03:00:01, the fraction dropped. -40 is the same number in both
    // scales, so only the unit column tells the two exports apart in this row.
    recording.emplace_back(change_us + 1'250'000, 2.75, -40.0);
    // The serial number and note are expected in the first record only; later records leave both
    // fields empty.
    const RecordingCsv fahrenheit(recording, TemperatureUnit::Fahrenheit, QStringLiteral("SN,42"),
                                  QStringLiteral("=cmd|' /C calc'!A0"));
    const RecordingCsv celsius(recording, TemperatureUnit::Celsius, QString(), QStringLiteral("Gr\u00fc\u00dfe"));
    recording.emplace_back(change_us + 9'000'000, 10.0, 30.0);  // recorded after the export was asked for

    const std::string header = "\xEF\xBB\xBF"
                               "Time,Time (ISO 8601),Seconds since start,Temperature,Unit,Serial Number,Note\r\n";
    EXPECT_EQ(fahrenheit.text(),
              header
                  + "Mar-29-2026 01:59:59,2026-03-29T01:59:59+01:00,0.5,68,\u00b0F,\"SN,42\",'=cmd|' /C calc'!A0\r\n"
                    "Mar-29-2026 03:00:01,2026-03-29T03:00:01+02:00,2.75,-40,\u00b0F,,\r\n");
    EXPECT_EQ(celsius.text(),
              header
                  + "Mar-29-2026 01:59:59,2026-03-29T01:59:59+01:00,0.5,20,\u00b0C,,Gr\u00fc\u00dfe\r\n"
                    "Mar-29-2026 03:00:01,2026-03-29T03:00:01+02:00,2.75,-40,\u00b0C,,\r\n");

    // Without rows the serial number and note still have their record.
    const RecordingCsv empty(RecordedRows(), TemperatureUnit::Celsius, QStringLiteral("SN1"), QStringLiteral("n"));
    EXPECT_EQ(empty.text(), header + ",,,,,SN1,n\r\n");
}

void expect_time_columns_across(const QDate& day)
{
    SCOPED_TRACE(day.toString().toStdString());
    const std::int64_t midnight_us = QDateTime(day, QTime(0, 0), Qt::UTC).toMSecsSinceEpoch() * 1000;
    RecordedRows recording;
    // Runs from an hour before midnight UTC to four hours after, which takes in both zones'
    // changes, at 01:00 and 01:07:30 UTC. The step of 97.25 s gives 186 rows and makes most times
    // fall within a second rather than on it.
    for (std::int64_t us = midnight_us - 3'600'000'000; us < midnight_us + 4 * 3'600'000'000LL; us += 97'250'000)
        recording.emplace_back(us, 0.0, 20.0);
    const QStringList lines =
        QString::fromStdString(RecordingCsv(recording, TemperatureUnit::Celsius, QString(), QString()).text())
            .split(QStringLiteral("\r\n"));
    // The two extra entries are the header and the empty string that split leaves after the final
    // line break.
    ASSERT_EQ(lines.size(), static_cast<int>(recording.size()) + 2);
    for (std::size_t i = 0; i < recording.size(); ++i) {
        // Splitting at bare commas works only because the serial number and note are empty, so no
        // field is quoted.
        const QStringList fields = lines[static_cast<int>(i) + 1].split(QLatin1Char(','));
        const std::int64_t time_us = recording[i].time_us();
        EXPECT_EQ(fields[0], local_time_text(time_us));
        // The offset in the ISO text settles which instant is meant even in the repeated October
        // hour, where the local time text alone occurs twice.
        EXPECT_EQ(QDateTime::fromString(fields[1], Qt::ISODate).toSecsSinceEpoch(), whole_seconds(time_us))
            << fields[1].toStdString();
    }
}

// Every 97 s across both changes of 2026 (the hour repeated in October
// included), also in a zone whose change falls within a quarter hour: the
// time text is the workbook's, the ISO time names the same second.
TEST(RecordingCsvTest, TimeColumnsNameTheRowsSecondThroughBothChangesOfTheYear)
{
    for (const char* rule : {central_european_time, "XST-1XDT,M3.5.0/2:07:30,M10.5.0/3:07:30"}) {
        const ScopedTimeZone zone(rule);
        for (const QDate day : {QDate(2026, 3, 29), QDate(2026, 10, 25)})
            expect_time_columns_across(day);
    }
}

// Gives empty bytes when the file cannot be opened; an export has at least its header, so a
// missing file still fails the comparison.
QByteArray file_bytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(RecordingCsvTest, WrittenWholeOverTheTargetOfALinkOrNotAtAll)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    RecordedRows recording;
    for (int i = 0; i < 30'000; ++i)  // more than one piece of text
        recording.emplace_back(1'614'945'600'000'000 + i * 100'000LL, i * 0.1, 20.0 + i % 7);
    const RecordingCsv csv(recording, TemperatureUnit::Celsius, QStringLiteral("SN1"), QString());
    const QString target = folder.filePath(QStringLiteral("recording.csv"));
    const QString link = folder.filePath(QStringLiteral("latest.csv"));
    ASSERT_TRUE(QFile::link(target, link));
    {
        // The inner scope closes the file, so the old content is on disk before the export
        // replaces it.
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }

    write_csv_file(link.toStdString(), csv);
    EXPECT_EQ(file_bytes(target).toStdString(), csv.text());
    EXPECT_TRUE(QFileInfo(link).isSymLink());

    const QString missing = folder.filePath(QStringLiteral("no-such-folder/recording.csv"));
    EXPECT_THROW(write_csv_file(missing.toStdString(), csv), workbook_error);
    // Just recording.csv and the link remain. Hidden and system entries are listed too, so a
    // temporary file left by either write would raise the count.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 2);
}

}  // namespace
