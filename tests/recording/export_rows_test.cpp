#include "ExportRows.h"

#include <QDateTime>
#include <QLocale>
#include <gtest/gtest.h>

namespace {

TEST(ExportRowsTest, DefaultFolderPerSystemKind)
{
    const QString home = QStringLiteral("/home/bench");
    EXPECT_EQ(default_save_folder(OsKind::Posix, home, std::nullopt), QStringLiteral("/home/bench/Desktop"));
    EXPECT_EQ(default_save_folder(OsKind::Windows, home, QStringLiteral("C:\\Users\\bench")),
              QStringLiteral("C:\\Users\\bench\\Desktop"));
    EXPECT_EQ(default_save_folder(OsKind::Windows, home, std::nullopt), std::nullopt);
    EXPECT_EQ(default_save_folder(OsKind::Other, home, QStringLiteral("ignored")), home);
}

TEST(ExportRowsTest, DefaultFileNameUsesEnglishMonthsAndLocalTime)
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QDateTime local(QDate(2021, 3, 5), QTime(14, 7, 9), Qt::LocalTime);
    const std::int64_t us = local.toMSecsSinceEpoch() * 1000 + 999;
    EXPECT_EQ(default_file_name(us), QStringLiteral("Temp-Recording--Mar-05-2021--14-07-09"));
    QLocale::setDefault(QLocale::c());
}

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
    recording.push_back({1.5, 30.0});  // recorded while the dialog is open

    ASSERT_EQ(fahrenheit.row_count(), 2u);
    std::vector<CellValue> cells;
    fahrenheit.fill_row(0, cells);
    EXPECT_EQ(cells, (std::vector<CellValue>{std::string("Mar-05-2021 14:07:09"), 0.5, 68.0, std::string("\u00b0F")}));
    celsius.fill_row(1, cells);
    EXPECT_EQ(cells, (std::vector<CellValue>{std::string("Mar-05-2021 14:07:09"), 1.0, -40.0, std::string("\u00b0C")}));
}

}  // namespace
