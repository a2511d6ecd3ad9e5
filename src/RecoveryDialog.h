#pragma once

#include "Platform.h"

struct OrphanScan;
class QWidget;

// After the start's scan (JournalStore::find_orphans, off the GUI thread):
// the recordings that an earlier run left unsaved are offered in one dialog,
// each with Save… (the usual save, in °C, with the journal's note; its rows
// are read only then) and Discard; "Later" keeps the rest for the next
// start. The journals that cannot be read were moved aside, and a message
// names them. With nothing found it shows nothing.
void offer_orphaned_recordings(QWidget* parent, OrphanScan scan, OsKind os, const Clock& clock);
