#pragma once

// How much the soak does. The full run is what the issue asks for; --quick
// is a short run of the same scenario.
struct SoakScale {
    int sensors = 5;
    int window_openings = 1000;
    int replugs = 100;
    int recording_every = 10;               // one visit of a window in this many records
    double bytes_per_second = 115200 / 10;  // the link's rate: a start, 8 data and a stop bit a byte
    unsigned seed = 1;

    static SoakScale quick()
    {
        SoakScale scale;
        scale.window_openings = 60;
        scale.replugs = 8;
        scale.recording_every = 5;
        return scale;
    }
};
