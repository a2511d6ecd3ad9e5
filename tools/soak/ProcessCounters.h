#pragma once

#include <QStringList>

// What the process holds, read from /proc/self.
struct ProcessSnapshot {
    QStringList threads;           // one "<tid> <name>" per thread
    QStringList file_descriptors;  // one "<fd> -> <target>" per open descriptor

    static ProcessSnapshot take();
    // Qt's threads are detached: one that was told to end and waited for may
    // still be leaving for a moment. Waits up to a second for the count.
    static ProcessSnapshot take_when_threads_at_most(int count);
};

// Entries of `now` that `before` does not hold, compared by what they name
// (thread names, descriptor targets) so ids reused for other things count.
QStringList held_since(const QStringList& before, const QStringList& now);

// The peak resident set size so far (VmHWM), in kB.
long peak_resident_kb();
