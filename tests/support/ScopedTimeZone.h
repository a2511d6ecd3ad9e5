#pragma once

#include <QByteArray>
#include <ctime>

// Sets the local time zone (a POSIX TZ rule, so no zone files are needed)
// for the life of the object.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* rule)
        : saved_(qgetenv("TZ"))
    {
        qputenv("TZ", rule);
        tzset();
    }
    ~ScopedTimeZone()
    {
        if (saved_.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", saved_);
        tzset();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    QByteArray saved_;
};

// Central Europe: UTC+1, summer time UTC+2 from the last Sunday of March.
constexpr const char* central_european_time = "CET-1CEST,M3.5.0,M10.5.0/3";
