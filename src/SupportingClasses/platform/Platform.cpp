/*
 * Answers which system the binary was compiled for and reads the standard library's wall and
 * steady clocks in whole microseconds.
 */
#include "Platform.h"

#include <chrono>

OsKind running_os_kind()
{
#if defined(Q_OS_WIN) || defined(_WIN32)
    return OsKind::Windows;
#elif defined(__unix__) || defined(__APPLE__)
    return OsKind::Posix;
#else
    return OsKind::Other;
#endif
}

// Other gets the forward slash, as Posix does.
QChar path_separator(OsKind os)
{
    return os == OsKind::Windows ? QLatin1Char('\\') : QLatin1Char('/');
}

std::int64_t SystemClock::now_us() const
{
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

std::int64_t SystemClock::monotonic_us() const
{
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}
