/*
 * Checks what an export of a recording takes and how it is named: the folder and file name
 * offered, the cells of a row, the breaks in the chart and the range of its value axis. ExportRows
 * is built when the save dialog opens, while recording goes on. Several tests therefore add rows
 * after building it and expect the export to stay as it was.
 */
#include "ExportRows.h"

#include <QDateTime>
#include <QDir>
#include <QLocale>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

TEST(ExportRowsTest, DefaultFolderIsTheDesktopWhenItExistsElseHome)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // A name other than "Desktop" shows that the folder comes from the argument and is not
    // assumed.
    const QString desktop = home.filePath(QStringLiteral("Schreibtisch"));
    const QString windows_home = QString(home.path()).replace(QLatin1Char('/'), QLatin1Char('\\'));

    // Named but not there (no desktop folder made), or not named at all.
    for (const QString& missing : {desktop, QString()}) {
        // The desktop folder must not exist yet, so this loop has to run before the mkdir below.
        EXPECT_EQ(default_save_folder(OsKind::Posix, missing, home.path()), home.path());
        EXPECT_EQ(default_save_folder(OsKind::Other, missing, home.path()), home.path());
        EXPECT_EQ(default_save_folder(OsKind::Windows, missing, home.path()), windows_home);
    }

    ASSERT_TRUE(QDir(home.path()).mkdir(QStringLiteral("Schreibtisch")));
    EXPECT_EQ(default_save_folder(OsKind::Posix, desktop, home.path()), desktop);
    EXPECT_EQ(default_save_folder(OsKind::Other, desktop, home.path()), desktop);
    EXPECT_EQ(default_save_folder(OsKind::Windows, desktop, home.path()),
              windows_home + QStringLiteral("\\Schreibtisch"));
}

TEST(ExportRowsTest, DefaultFileNameUsesEnglishMonthsAndLocalTime)
{
    // With this default locale a month name formatted the usual way would come out in German. The
    // default is global to the process, so the test sets it to the C locale at the end.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // Built from local time, so the expected name holds in whatever time zone the test runs.
    const QDateTime local(QDate(2021, 3, 5), QTime(14, 7, 9), Qt::LocalTime);
    // The extra 999 µs must be cut off, not rounded up into the next second.
    const std::int64_t us = local.toMSecsSinceEpoch() * 1000 + 999;
    EXPECT_EQ(default_file_name(us), QStringLiteral("Temp-Recording--Mar-05-2021--14-07-09"));
    QLocale::setDefault(QLocale::c());
}

// The members ExportRows is given to work with here, with a fixed time text. Built as {seconds,
// Celsius}, so the order of the two fields matters.
struct Row {
    QString time_text() const { return QStringLiteral("Mar-05-2021 14:07:09"); }
    double seconds_since_start() const { return seconds; }
    double celsius() const { return c; }
    double fahrenheit() const { return c * 1.8 + 32; }
    double seconds;
    double c;
};

TEST(ExportRowsTest, RowsInTheUnitChosenAtSavingAndOnlyThoseTakenBeforeTheDialog)
{
    std::vector<Row> recording = {{0.5, 20.0}, {1.0, -40.0}};
    const ExportRows<std::vector<Row>> fahrenheit(recording, QStringLiteral("Fahrenheit"));
    const ExportRows<std::vector<Row>> celsius(recording, QStringLiteral("Celcius"));
    // push_back may move the rows in memory, so an export that held on to pointers or iterators
    // from its construction would now read freed memory.
    recording.push_back({1.5, 30.0});  // recorded while the dialog is open

    ASSERT_EQ(fahrenheit.row_count(), 2u);
    std::vector<CellValue> cells;
    // 20 × 1.8 + 32 = 68.
    fahrenheit.fill_row(0, cells);
    EXPECT_EQ(cells, (std::vector<CellValue>{std::string("Mar-05-2021 14:07:09"), 0.5, 68.0, std::string("\u00b0F")}));
    // The same vector is passed again, so fill_row has to replace the old cells and not append to
    // them. -40 is the same in both units, which leaves the unit cell to tell them apart.
    celsius.fill_row(1, cells);
    EXPECT_EQ(cells, (std::vector<CellValue>{std::string("Mar-05-2021 14:07:09"), 1.0, -40.0, std::string("\u00b0C")}));
}

// The chart breaks only among the rows taken; a disconnection while the
// dialog is open belongs to later rows.
TEST(ExportRowsTest, BreaksAreTheOnesAmongTheRowsTakenBeforeTheDialog)
{
    std::vector<Row> recording = {{0.5, 20.0}, {1.0, 21.0}, {9.0, 22.0}};
    // A stretch start is the index of the first row after a break: row 2, at 9.0 s, follows the
    // gap.
    std::vector<std::size_t> stretch_starts = {2};
    const ExportRows<std::vector<Row>> rows(recording, QStringLiteral("Celcius"), stretch_starts);
    recording.push_back({20.0, 23.0});
    stretch_starts.push_back(3);
    EXPECT_EQ(rows.stretch_starts(), std::vector<std::size_t>{2});
    // The recording now has four rows, 0 to 3, so a stretch starting at 4 has no row and is
    // dropped.
    EXPECT_EQ(ExportRows<std::vector<Row>>(recording, QStringLiteral("Celcius"), {1, 4}).stretch_starts(),
              std::vector<std::size_t>{1});
}

TEST(ExportRowsTest, ValueAxisSpansTheFiniteTemperaturesTakenInTheUnitChosen)
{
    // One NaN or infinity let into the range would leave the axis without usable ends.
    std::vector<Row> recording = {
        {0.5, 20.0}, {1.0, std::nan("")}, {1.5, std::numeric_limits<double>::infinity()}, {2.0, -5.5}};
    const ExportRows<std::vector<Row>> celsius(recording, QStringLiteral("Celcius"));
    const ExportRows<std::vector<Row>> fahrenheit(recording, QStringLiteral("Fahrenheit"));
    recording.push_back({2.5, 100.0});  // recorded while the dialog is open

    const std::optional<ValueAxis> c = celsius.value_axis();
    // Asserted, since the lines below dereference both optionals.
    ASSERT_TRUE(c && c->range);
    EXPECT_EQ(c->range->lowest, -5.5);
    EXPECT_EQ(c->range->highest, 20.0);
    EXPECT_EQ(c->title, "Temperature (\u00b0C)");
    const std::optional<ValueAxis> f = fahrenheit.value_axis();
    ASSERT_TRUE(f && f->range);
    // -5.5 × 1.8 + 32 = 22.1, which binary fractions only come close to, hence the tolerant
    // comparison.
    EXPECT_DOUBLE_EQ(f->range->lowest, 22.1);
    EXPECT_DOUBLE_EQ(f->range->highest, 68.0);
    EXPECT_EQ(f->title, "Temperature (\u00b0F)");

    const std::vector<Row> nothing_finite = {{0.5, std::nan("")}};
    // With no finite value there is still an axis with a title, only its range is absent. An empty
    // unit text counts as Celsius.
    const std::optional<ValueAxis> none = ExportRows<std::vector<Row>>(nothing_finite, QString()).value_axis();
    ASSERT_TRUE(none);
    EXPECT_FALSE(none->range);
    EXPECT_EQ(none->title, "Temperature (\u00b0C)");
}

}  // namespace
