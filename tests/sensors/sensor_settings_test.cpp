/*
 * Checks how sensor settings are kept in an INI file, how a sensor's key is chosen and how its
 * offset corrects a reading. The file tests work on a real file in a temporary folder, either
 * written as raw bytes and read through SensorSettingsStore, or written through the store and
 * inspected as bytes. Refused values come back unset and are counted by the lines they add to a
 * warning stream.
 */
#include "Calibration.h"
#include "SensorSettings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include <sstream>

// Readable failures: gtest finds this beside the type.
void PrintTo(const SensorSettings& s, std::ostream* out)
{
    // An unset value prints as a dash, so a failure message tells it apart from a stored 0.
    const auto number = [](const std::optional<double>& v) { return v ? std::to_string(*v) : std::string("-"); };
    *out << '{' << (s.name ? s.name->toStdString() : std::string("-")) << ", " << number(s.offset_c) << ", "
         << number(s.alarm_low_c) << ", " << number(s.alarm_high_c) << ", " << number(s.alarm_delay_s) << '}';
}

namespace {

// A new fixture is built for each test, so each starts with an empty folder and no warnings.
// Within a test, warnings_ gathers lines from all reads and writes until it is cleared.
class SensorSettingsFile : public ::testing::Test {
protected:
    // The caldrix folder does not exist at first. write_file makes it, while a test that only
    // calls write counts on the folder being made on the way.
    QString path() const { return folder_.filePath(QStringLiteral("caldrix/caldrix.conf")); }

    // The ASSERT macros can stand only in a function returning void. A failure leaves this helper,
    // not the test that called it.
    void write_file(const QByteArray& content)
    {
        ASSERT_TRUE(QDir().mkpath(folder_.filePath(QStringLiteral("caldrix"))));
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    // A file that cannot be opened gives no bytes, just as an empty one does.
    QByteArray file_content() const
    {
        QFile file(path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Each read opens the file afresh, as a new run of the program would.
    SensorSettings read(const SensorKey& key)
    {
        const auto settings = open_sensor_settings(path());
        return SensorSettingsStore(*settings, warnings_).read(key);
    }

    bool write(const SensorKey& key, const SensorSettings& values)
    {
        const auto settings = open_sensor_settings(path());
        return SensorSettingsStore(*settings, warnings_).write(key, values);
    }

    // Counts line ends, so a warning counts as one only when it is a single line closed by a
    // newline.
    int warning_lines() const
    {
        const std::string text = warnings_.str();
        return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    }

    QTemporaryDir folder_;
    std::ostringstream warnings_;
};

// The false says that the text is a serial number and not a port name.
const SensorKey plain{QStringLiteral("A1B2"), false};

struct FileCase {
    const char* name;
    const char* lines;  // under the plain serial's group
    SensorSettings expected;
    int warnings;
};

TEST_F(SensorSettingsFile, ValidMissingAndMalformedValues)
{
    const QString oven = QStringLiteral("Oven");
    // QSettings splits an unquoted INI value at its commas, so 1,5 is a list of two and not 1.5,
    // and it turns @ByteArray and @Variant into typed values; these are refused. Each refused
    // value costs one warning, so nan, 1e999 and -inf make three. Limits of 30 and 30 are refused
    // as a pair: both are dropped with one warning, and the delay of 5 beside them is still read.
    const FileCase cases[] = {
        {"all valid",
         "A1B2\\name=Oven\nA1B2\\offset_c=-0.25\nA1B2\\alarm_low_c=-20\nA1B2\\alarm_high_c=4.5e1\nA1B2\\alarm_delay_s="
         "30\n",
         {oven, -0.25, -20.0, 45.0, 30.0},
         0},
        {"nothing set", "", {}, 0},
        {"another sensor's values", "A1B2X\\name=Oven\n", {}, 0},
        {"a name of spaces is no name", "A1B2\\name=\"   \"\n", {}, 0},
        {"a quoted name with a comma",
         "A1B2\\name=\"Oven, left\"\n",
         {QStringLiteral("Oven, left"), {}, {}, {}, {}},
         0},
        {"a name in UTF-8",
         "A1B2\\name=K\xc3\xbchlschrank \xe2\x80\x94 2\n",
         {QStringLiteral("K\u00fchlschrank \u2014 2"), {}, {}, {}, {}},
         0},
        {"not a number, the others still read",
         "A1B2\\offset_c=abc\nA1B2\\alarm_high_c=30\n",
         {{}, {}, {}, 30.0, {}},
         1},
        {"not finite", "A1B2\\offset_c=nan\nA1B2\\alarm_low_c=1e999\nA1B2\\alarm_high_c=-inf\n", {}, 3},
        {"a list", "A1B2\\offset_c=1,5\n", {}, 1},
        {"an unquoted name with a comma is a list", "A1B2\\name=Oven, left\n", {}, 1},
        {"a typed value", "A1B2\\alarm_high_c=@ByteArray(30)\nA1B2\\name=@Variant(\\0\\0\\0\\x7f)\n", {}, 2},
        {"a negative delay", "A1B2\\alarm_delay_s=-1\n", {}, 1},
        {"low not below high",
         "A1B2\\alarm_low_c=30\nA1B2\\alarm_high_c=30\nA1B2\\alarm_delay_s=5\n",
         {{}, {}, {}, {}, 5.0},
         1},
    };
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.name);
        write_file(QByteArray("[sensors]\n") + c.lines);
        // The cases share one fixture, so without this the count would include the warnings of
        // earlier cases.
        warnings_.str({});
        EXPECT_EQ(read(plain), c.expected);
        EXPECT_EQ(warning_lines(), c.warnings) << warnings_.str();
    }
}

TEST_F(SensorSettingsFile, AFileThatCannotBeReadIsNothingSet)
{
    // A folder cannot be opened as a file whatever rights the user has, so the failure does not
    // depend on who runs the test. The warning count is taken before the write and covers the read
    // alone.
    ASSERT_TRUE(QDir().mkpath(path()));  // a folder where the file should be
    EXPECT_EQ(read(plain), SensorSettings{});
    EXPECT_EQ(warning_lines(), 1);
    EXPECT_FALSE(write(plain, {QStringLiteral("Oven"), {}, {}, {}, {}}));
}

TEST_F(SensorSettingsFile, GarbageIsNothingSet)
{
    QByteArray garbage;
    // As 7919 is odd, i * 7919 runs through all 256 byte values before it repeats. The 4096 bytes
    // hold each value sixteen times, zero bytes and line ends included, in the same order on every
    // run.
    for (int i = 0; i < 4096; ++i)
        garbage.append(static_cast<char>((i * 7919) % 256));
    write_file("[sensors\nA1B2\\offset_c\n\\\\\\=\n" + garbage);
    EXPECT_EQ(read(plain), SensorSettings{});
}

TEST_F(SensorSettingsFile, WrittenUnderTheDocumentedKeysAndUnsetValuesRemoved)
{
    ASSERT_TRUE(write(plain, {QStringLiteral("Oven"), 0.1, -20.0, 45.5, 30.0}));
    const QByteArray content = file_content();
    for (const char* line : {"A1B2\\name=Oven", "A1B2\\offset_c=0.1", "A1B2\\alarm_low_c=-20",
                             "A1B2\\alarm_high_c=45.5", "A1B2\\alarm_delay_s=30"})
        EXPECT_TRUE(content.contains(line)) << line << " in " << content.toStdString();

    // The second write leaves four values unset, and their earlier entries must go rather than
    // show through. Reading back proves it for the store, the raw bytes prove that the key itself
    // is gone.
    ASSERT_TRUE(write(plain, {{}, {}, {}, 45.5, {}}));
    EXPECT_EQ(read(plain), (SensorSettings{{}, {}, {}, 45.5, {}}));
    EXPECT_FALSE(file_content().contains("offset_c"));
}

// Every other sensor has no offset, whose key is then removed: that must not
// take the settings of a sensor whose serial number looks like a subgroup.
SensorSettings numbered(const SensorKey& key, int i)
{
    // The index makes the values differ between sensors: 2 gives an offset of 2 and a high limit
    // of 2.5, 3 gives no offset and 3.5. Settings read under the wrong key therefore do not match.
    return {QStringLiteral("sensor ") + key.text, i % 2 ? std::nullopt : std::optional<double>(i), {}, i + 0.5, {}};
}

TEST_F(SensorSettingsFile, AwkwardSerialNumbersKeepTheirOwnSettings)
{
    // The order matters for the first two. A has index 1 and so no offset, and removing its
    // offset_c entry would also remove the group of the sensor A/offset_c, written just before, if
    // the slash were taken as a separator. The rest use characters with a meaning in INI files or
    // QSettings keys, or differ only in their slashes.
    const char* serials[] = {"A/offset_c",        "A",           "A\\B",   "A/B", "a=b", "with space",
                             "K\xc3\xbc\xc2\xb0", "..",          "%41",    "[x]", "#;x", "\"q\"",
                             "/dev/ttyACM0",      "dev/ttyACM0", "ttyACM0"};
    std::vector<SensorKey> keys;
    for (const char* serial : serials)
        keys.push_back({QString::fromUtf8(serial), false});
    // All are written before the first is read, so a later write that harms an earlier sensor's
    // settings is noticed.
    for (std::size_t i = 0; i < keys.size(); ++i)
        ASSERT_TRUE(write(keys[i], numbered(keys[i], int(i))));
    for (std::size_t i = 0; i < keys.size(); ++i) {
        SCOPED_TRACE(serials[i]);
        EXPECT_EQ(read(keys[i]), numbered(keys[i], int(i)));
    }
    EXPECT_EQ(warning_lines(), 0);
}

TEST(SensorKey, SerialNumberElsePortName)
{
    const QString port = QStringLiteral("/dev/ttyACM0");
    const SensorKey by_serial = sensor_key(port, QStringLiteral("S1"));
    EXPECT_EQ(by_serial.text, QStringLiteral("S1"));
    EXPECT_FALSE(by_serial.by_port_name);
    // A serial number that is present but empty counts as none. Otherwise all sensors reporting an
    // empty one would share a single key.
    for (const std::optional<QString>& none : {std::optional<QString>(), std::optional<QString>(QString())}) {
        const SensorKey by_port = sensor_key(port, none);
        EXPECT_EQ(by_port.text, port);
        EXPECT_TRUE(by_port.by_port_name);
    }
}

TEST(Calibration, AddsTheOffsetOnlyWhenSet)
{
    const Calibration none = Calibration::of({});
    EXPECT_FALSE(none.corrects());
    EXPECT_EQ(none.corrected(21.5), 21.5);
    // 21.5 and -0.75 have exact binary forms, so the sum can be compared for equality.
    const Calibration offset = Calibration::of({{}, -0.75, {}, {}, {}});
    EXPECT_TRUE(offset.corrects());
    EXPECT_EQ(offset.corrected(21.5), 20.75);
    // NaN is unequal even to itself, so only isnan can show that it passed through.
    EXPECT_TRUE(std::isnan(offset.corrected(std::nan(""))));
}

}  // namespace
