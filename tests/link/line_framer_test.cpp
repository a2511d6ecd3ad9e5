/*
 * Tests how LineFramer turns a byte stream into reads and reads into text. Bytes go in with
 * append, finished reads come out one by one, and what is left can be taken as an open read once
 * silence ends it. A read keeps its line feed; measurement_text later removes the last character,
 * whatever it is.
 */
#include "LineFramer.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

// Feeds the chunks as they might come off a port and lists every complete
// read, then what silence would end.
struct Framed {
    QList<QByteArray> complete;
    QByteArray open;
};

// Drains all finished reads after each chunk, since one chunk can complete several. The open read
// is taken only after the last chunk; taking it earlier would split a line that spans chunks.
Framed frame(const QList<QByteArray>& chunks)
{
    LineFramer framer;
    Framed framed;
    for (const QByteArray& chunk : chunks) {
        framer.append(chunk);
        while (std::optional<QByteArray> read = framer.take_complete_read())
            framed.complete << *read;
    }
    framed.open = framer.take_open_read();
    return framed;
}

}  // namespace

TEST(LineFramer, CutsReadsAtLineFeedsAndAtTheBound)
{
    // Exactly as many bytes as one read may hold, with no line feed among them.
    const QByteArray bound_fill(LineFramer::max_read_bytes, '7');
    struct Case {
        const char* name;
        QList<QByteArray> chunks;
        QList<QByteArray> complete;
        QByteArray open;
    };
    // The line feed counts towards the bound: one byte less plus a line feed is a single read,
    // while a full bound followed by a line feed gives two, the second holding only the line feed.
    // The 6000-byte line shows that the bound applies across chunks: the first read is cut at the
    // bound and the second takes the remainder.
    const std::vector<Case> cases = {
        {"lines in one chunk", {"23.45\n24.5\r\n\n"}, {"23.45\n", "24.5\r\n", "\n"}, ""},
        {"a line over chunks", {"2", "3.4", "5\n2"}, {"23.45\n"}, "2"},
        {"no line feed yet", {"23.4"}, {}, "23.4"},
        {"line feed as the last byte the bound allows",
         {bound_fill.left(LineFramer::max_read_bytes - 1) + "\n"},
         {bound_fill.left(LineFramer::max_read_bytes - 1) + "\n"},
         ""},
        {"the bound reached without a line feed", {bound_fill + "\n"}, {bound_fill, "\n"}, ""},
        {"a long line over chunks",
         {bound_fill.left(3000), bound_fill.left(3000) + "\n"},
         {bound_fill, bound_fill.left(6000 - LineFramer::max_read_bytes) + "\n"},
         ""},
        {"a line feed past the bound", {bound_fill + "12\n"}, {bound_fill, "12\n"}, ""},
    };
    for (const Case& c : cases) {
        const Framed framed = frame(c.chunks);
        EXPECT_EQ(framed.complete, c.complete) << c.name;
        EXPECT_EQ(framed.open, c.open) << c.name;
    }
}

TEST(LineFramer, SilenceTakesWhatIsHeldAndTheNextReadStartsAfresh)
{
    LineFramer framer;
    // With nothing held, silence gives an empty read, not an error.
    EXPECT_EQ(framer.take_open_read(), QByteArray());
    framer.append("23.45\n12");
    ASSERT_EQ(framer.take_complete_read(), QByteArray("23.45\n"));
    // The "12" is held but has no line feed, so no complete read exists yet.
    EXPECT_EQ(framer.take_complete_read(), std::nullopt);
    EXPECT_EQ(framer.take_open_read(), QByteArray("12"));
    framer.append("3.4\n");
    // Had the open read left its bytes behind, this would be "123.4\n".
    EXPECT_EQ(framer.take_complete_read(), QByteArray("3.4\n"));
    EXPECT_EQ(framer.take_open_read(), QByteArray());
}

TEST(LineFramer, MeasurementTextDecodesAndDropsTheLastCharacter)
{
    struct Case {
        QByteArray read;
        QString text;
    };
    const QChar replacement(QChar::ReplacementCharacter);
    // Only one character goes, so a carriage return stays in the text and "23.4" without a line
    // feed loses its 4. Literals are split after hex escapes because following digits would be
    // read as part of the escape. The read with a zero byte gives its length, 4, since it would
    // otherwise end at that byte.
    const std::vector<Case> cases = {
        {"23.45\n", QStringLiteral("23.45")},
        {"23.45\r\n", QStringLiteral("23.45\r")},
        {"\n", QString()},
        {"", QString()},
        {"23.4", QStringLiteral("23.")},
        {"\xff\xfe"
         "23.45\n",
         QString(replacement) + replacement + QStringLiteral("23.45")},
        {QByteArray("2\x00"
                    "3\n",
                    4),
         QStringLiteral("2") + QChar(0) + QStringLiteral("3")},
        {"22.5 \xc2\xb0"
         "C\n",
         QStringLiteral("22.5 \u00b0C")},
        // A character made of two UTF-16 units goes as a whole.
        {"x\xf0\x9f\x8c\xa1", QStringLiteral("x")},
        // A character cut by the end of a read leaves a replacement behind.
        {"24\xe2\x82", QStringLiteral("24") + replacement},
    };
    // A failed case is named by its bytes in hex, as some of them cannot be printed as text.
    for (const Case& c : cases)
        EXPECT_EQ(LineFramer::measurement_text(c.read), c.text) << c.read.toHex().constData();
}
