#pragma once

#include "Platform.h"

class JournalStore;
class QWidget;

// Right after start: the recordings that an earlier run left unsaved (their
// journals no running program holds) are offered in one dialog, each with
// Save… (the usual save, in °C, with the journal's note) and Discard;
// "Later" keeps the rest for the next start. Journals that cannot be read
// are moved aside, and a message names them. With no journal it shows
// nothing.
void offer_orphaned_recordings(QWidget* parent, const JournalStore& journals, OsKind os, const Clock& clock);
