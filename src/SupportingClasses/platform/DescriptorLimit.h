#pragma once

// Every open file, port, pipe and display connection takes one of the
// process's file descriptors. At the limit Qt cannot start a thread or talk
// to the display any more and the program freezes or aborts, so windows are
// refused while there is still room for the program's own needs.
struct DescriptorUse {
    long open = 0;   // descriptors open now
    long limit = 0;  // the soft limit: open descriptors get numbers below it
};

// A sensor window's own: its port, its reader's wake-up, its journal, one spare.
constexpr long descriptors_per_window = 4;
// A waiting window that reads again: its port and its reader's wake-up.
constexpr long descriptors_per_reader = 2;
// Always left free: the save dialog, a workbook's files, message boxes.
constexpr long descriptor_reserve = 16;

// True when needed more descriptors still leave the reserve free.
bool has_descriptor_room(const DescriptorUse& use, long needed);

// This process's use now. When the open ones cannot be counted (the count
// needs a descriptor itself), there is no room.
DescriptorUse current_descriptor_use();

// Raises the soft limit to the hard limit, as servers do; the limit some
// desktops set (1024) is no reason to refuse a window.
void raise_descriptor_limit();
