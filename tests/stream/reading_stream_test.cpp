/*
 * Checks that a ReadingStream hands each reading and each change of the link to its sinks in the
 * order they were added. Two sinks write into one log, where their calls interleave, and a third
 * takes readings only. The sinks are locals declared before the stream, so they outlive it.
 */
#include "ReadingStream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Writes what it is told into a log that several sinks share, so the log
// shows the order across sinks.
class LoggingSink final : public ReadingSink {
public:
    LoggingSink(std::string name, std::vector<std::string>& log)
        : name_(std::move(name))
        , log_(log)
    {
    }

    void reading_arrived(const QString& measurement_text, std::int64_t arrival_us) override
    {
        log_.push_back(name_ + " " + measurement_text.toStdString() + "@" + std::to_string(arrival_us));
    }
    void link_lost() override { log_.push_back(name_ + " lost"); }
    void link_back() override { log_.push_back(name_ + " back"); }

private:
    std::string name_;
    // A reference, because a copy would give each sink its own log and lose the order between
    // them. The vector must outlive the sink.
    std::vector<std::string>& log_;
};

// Takes only readings, as most sinks will.
class ReadingsOnlySink final : public ReadingSink {
public:
    // Leaves link_lost and link_back to the base class, so the stream can call them on this sink
    // without effect on texts.
    void reading_arrived(const QString& measurement_text, std::int64_t) override { texts.push_back(measurement_text); }
    std::vector<QString> texts;
};

TEST(ReadingStreamTest, EverySinkGetsEachReadingAndLinkEventInTheOrderAdded)
{
    std::vector<std::string> log;
    LoggingSink display("display", log);
    LoggingSink recording("recording", log);
    ReadingsOnlySink watcher;
    ReadingStream stream;
    stream.add_sink(display);
    stream.add_sink(recording);
    stream.add_sink(watcher);

    // The carriage return must reach the sinks, as the stream does not trim the text.
    stream.deliver(QStringLiteral("23.45\r"), 10);
    stream.link_lost();
    stream.link_back();
    // An empty text is still delivered with its time and logs as "display @20".
    stream.deliver(QString(), 20);

    EXPECT_EQ(log,
              (std::vector<std::string>{"display 23.45\r@10", "recording 23.45\r@10", "display lost", "recording lost",
                                        "display back", "recording back", "display @20", "recording @20"}));
    EXPECT_EQ(watcher.texts, (std::vector<QString>{QStringLiteral("23.45\r"), QString()}));
}

}  // namespace
